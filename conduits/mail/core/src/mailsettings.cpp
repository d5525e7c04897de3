/*
 * Fills the mail settings from the user's settings store and writes them back. Load opens the
 * store, keeps its id and reads the fields; Save works on that id and answers -1 until a Load has
 * opened the store. An empty System counts as not set up, which is logged and then remembered by a
 * flag in the store. The password is scrambled in the store and plain in the object.
 */
#include "mailconduit/mailsettings.h"

#include <QFileInfo>

#include "mailconduit/mailtexts.h"
#include "maildir/scrambler.h"
#include "platform/settings.h"
#include "synclog/synclog.h"
#include "userstore/store.h"
#include "userstore/userstore.h"

namespace mailconduit {

namespace {

// Counts UTF-8 bytes with the ending zero: 128 two-byte letters take 256 bytes and no longer fit.
constexpr uint32_t kTextBuffer = 256;

// The bytes are a temporary that lives until the end of the calling expression. Use constData()
// directly in the call and do not keep the pointer.
QByteArray key(uint32_t id) { return mailText(id).toUtf8(); }

QString readString(uint32_t store, uint32_t name) {
  char buffer[kTextBuffer] = {};
  // A value too long for the buffer reads as empty.
  UserStoreReadString(store, key(text::kSectionMail).constData(), key(name).constData(), buffer, kTextBuffer,
                      "");
  return QString::fromUtf8(buffer);
}

}  // namespace

QString CMailSettings::settingsFolder(const QString& path) {
  QString folder = path;
  if (!folder.contains(QLatin1String("sync.ini"))) {
    // Without this the last slash found would be the ending one, and the folder would not change.
    // "/home/ann/mail/" gives "/home/ann/".
    if (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) folder.truncate(slash + 1);
  }
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

void CMailSettings::warn(const QString&) {
  LogWriteEntry(QStringLiteral("-- ") + mailText(text::kMail), 22, 0);
  LogWriteEntry(mailText(text::kNotConfigured), 22, 0);
}

int CMailSettings::Load(const QString& path) {
  storeFailed_ = false;
  storeError_.clear();
  const QString folder = settingsFolder(path);
  const QString ini = folder + QStringLiteral("sync.ini");
  uint32_t id = 0;
  const int opened = UserStoreOpen(folder.toUtf8().constData(), &id);
  if (opened != 0) {
    storeFailed_ = true;
    const platform::SettingsStore* store = opened == kCmnStoreFailed ? userstore::storeFor(id) : nullptr;
    storeError_ = store && !store->errorString().isEmpty()
                      ? store->errorString()
                      : QStringLiteral("%1: the settings store cannot be opened (%2)").arg(ini).arg(opened);
    return opened;
  }
  id_ = id;
  // Set before sync.ini is looked for, so Save can still use the store after Load has answered
  // kNotSetUp for a missing file.
  opened_ = true;
  const bool exists = QFileInfo::exists(ini);
  if (!exists) {
    warn(ini);
    return kNotSetUp;
  }
  System = readString(id, text::kKeySystem);
  Interface = readString(id, text::kKeyInterface);
  UserAccount = readString(id, text::kKeyUserAccount);
  Profile = readString(id, text::kKeyProfile);
  // Load and Save must build the scrambler on the same store, here the program's own instance and
  // not the user's store, or the password would not come back.
  const maildir::MailPasswordScrambler scrambler(platform::SettingsStore::instance());
  Password = QString::fromUtf8(scrambler.unscramble(readString(id, text::kKeyPassword)));
  PostOffice = readString(id, text::kKeyPostOffice);
  Gateway = readString(id, text::kKeyGateway);
  if (!System.isEmpty()) return 0;
  int32_t warned = 0;
  UserStoreReadInt(id, key(text::kSectionMail).constData(), key(text::kKeyWarned).constData(), &warned, 0);
  // Only the low 16 bits count. Once the flag is set, Load answers 0 although System is empty, so
  // 0 does not prove that a mail system is chosen.
  if ((warned & 0xFFFF) != 0) return 0;
  warn(ini);
  // If the flag cannot be written, that error is answered in place of kNotSetUp.
  const int written =
      UserStoreWriteString(id, key(text::kSectionMail).constData(), key(text::kKeyWarned).constData(), "1");
  return written != 0 ? written : kNotSetUp;
}

int CMailSettings::Save() {
  platform::SettingsStore* store = opened_ ? userstore::storeFor(id_) : nullptr;
  if (!store) return -1;
  const QString notApplicable = mailText(text::kNotApplicable);
  // Clears the fields of the object itself, so they stay empty even if the edit below fails.
  for (QString* value : {&Profile, &PostOffice, &Gateway})
    if (*value == notApplicable) value->clear();
  const maildir::MailPasswordScrambler scrambler(platform::SettingsStore::instance());
  const QString section = mailText(text::kSectionMail);
  const bool ok = store->edit([&](platform::SettingsEditor& e) {
    e.writeString(section, mailText(text::kKeySystem), System);
    e.writeString(section, mailText(text::kKeyInterface), Interface);
    e.writeString(section, mailText(text::kKeyProfile), Profile);
    e.writeString(section, mailText(text::kKeyUserAccount), UserAccount);
    e.writeString(section, mailText(text::kKeyPostOffice), PostOffice);
    e.writeString(section, mailText(text::kKeyGateway), Gateway);
    e.writeString(section, mailText(text::kKeyPassword), scrambler.scramble(Password.toUtf8()));
  });
  return ok ? 0 : -1;
}

}  // namespace mailconduit
