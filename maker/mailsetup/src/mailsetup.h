#pragma once
// What the mail setup program writes: the "Mail" section of a user's sync.ini (one batch,
// the password in its stored form) and, for Simple MAPI, the mail profile that names the
// Maildir store (made when missing); for VIM ("vim32") the post office is the store's folder
// (made when missing, kept as a whole path).
#include <QString>

namespace mailsetup {

struct MailSetup {
  QString system;
  QString interfaceWord;  // "mapi32", "vim32", "notesvim32", "mapi"
  QString profile;
  QString maildir;
  QString account;  // the user's name at the mail system
  QString address;  // the user's mail address (the profile's owner)
  QString postOffice;
  QString gateway;
  QByteArray password;
};

// False with *error naming the file or folder and the reason.
bool writeMailSetup(const QString& userFolder, const MailSetup& setup, QString* error);
// What sync.ini holds now (the password unscrambled), for the dialog to start from.
MailSetup readMailSetup(const QString& userFolder);

}  // namespace mailsetup
