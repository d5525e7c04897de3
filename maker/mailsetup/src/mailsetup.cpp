/*
 * Saves a user's mail setup and reads it back. The setup is spread over two places: the user's own
 * store holds the interface, account, scrambled password and post office, while the Maildir folder
 * and address live in a profile in the shared settings, linked by the profile name. Writing first
 * prepares the mail folders the chosen interface needs, then writes the user's section; reading
 * takes that section first and follows the profile name from there.
 */
#include "mailsetup.h"

#include <QDir>

#include "maildir/profiles.h"
#include "maildir/scrambler.h"
#include "maildir/store.h"
#include "platform/settings.h"
#include "userstore/store.h"
#include "userstore/userstore.h"

namespace mailsetup {

namespace {

const QString kSection = QStringLiteral("Mail");

// Opens the user folder and returns its settings store, or null with a message in error. The
// caller does not delete the result.
platform::SettingsStore* userStore(const QString& userFolder, QString* error) {
  uint32_t id = 0;
  const int r = UserStoreOpen(userFolder.toUtf8().constData(), &id);
  platform::SettingsStore* store = r == 0 ? userstore::storeFor(id) : nullptr;
  if (!store && error) {
    // With kCmnStoreFailed the id still leads to a store, whose own error text says more than the
    // general message.
    const platform::SettingsStore* damaged = r == kCmnStoreFailed ? userstore::storeFor(id) : nullptr;
    *error = damaged ? damaged->errorString()
                     : QStringLiteral("%1: no user folder to keep the mail settings in").arg(userFolder);
  }
  return store;
}

}  // namespace

bool writeMailSetup(const QString& userFolder, const MailSetup& s, QString* error) {
  if (s.interfaceWord.compare(QLatin1String("mapi32"), Qt::CaseInsensitive) == 0) {
    // Checked before QDir sees the folder, since an empty path would resolve to the current
    // directory.
    if (s.profile.isEmpty() || s.maildir.isEmpty()) {
      if (error) *error = QStringLiteral("Simple MAPI needs a profile name and a Maildir folder");
      return false;
    }
    maildir::MaildirStore store(QDir(s.maildir).absolutePath());
    if (!store.prepare(error)) return false;
    platform::SettingsStore& settings = platform::SettingsStore::instance();
    // Read before the profile is written: the first profile becomes the default, and later ones
    // leave that choice alone.
    const bool noDefault =
        settings.readString(QLatin1String(maildir::kMailKey), QStringLiteral("DefaultProfile")).isEmpty();
    if (!maildir::writeProfile(settings, {s.profile, QDir(s.maildir).absolutePath(), s.address, s.account},
                               noDefault)) {
      if (error) *error = settings.errorString();
      return false;
    }
  }
  // A copy, because only VIM changes it to an absolute path; for other interfaces it is stored as
  // given.
  QString postOffice = s.postOffice;
  if (s.interfaceWord.compare(QLatin1String("vim32"), Qt::CaseInsensitive) == 0) {
    // VIM's post office is the store's folder: made when missing, kept as a whole path.
    if (postOffice.isEmpty()) {
      if (error) *error = QStringLiteral("VIM needs a post office folder");
      return false;
    }
    postOffice = QDir(postOffice).absolutePath();
    maildir::MaildirStore store(postOffice);
    if (!store.prepare(error)) return false;
  }
  platform::SettingsStore* store = userStore(userFolder, error);
  if (!store) return false;
  // Built from the shared settings, as in readMailSetup, so both use the same seed and table. The
  // password does not read back if these change in between.
  const maildir::MailPasswordScrambler scrambler(platform::SettingsStore::instance());
  // All values go in one edit, whose single result tells whether the section was written.
  const bool written = store->edit([&](platform::SettingsEditor& e) {
    e.writeString(kSection, QStringLiteral("System"), s.system);
    e.writeString(kSection, QStringLiteral("Interface"), s.interfaceWord);
    e.writeString(kSection, QStringLiteral("UserAccount"), s.account);
    e.writeString(kSection, QStringLiteral("Profile"), s.profile);
    e.writeString(kSection, QStringLiteral("Password"), scrambler.scramble(s.password));
    e.writeString(kSection, QStringLiteral("PostOffice"), postOffice);
    e.writeString(kSection, QStringLiteral("Gateway"), s.gateway);
  });
  if (!written && error) *error = store->errorString();
  return written;
}

MailSetup readMailSetup(const QString& userFolder) {
  MailSetup s;
  platform::SettingsStore* store = userStore(userFolder, nullptr);
  // Without a store the caller gets a default MailSetup and no error text.
  if (!store) return s;
  s.system = store->readString(kSection, QStringLiteral("System"));
  s.interfaceWord = store->readString(kSection, QStringLiteral("Interface"));
  s.account = store->readString(kSection, QStringLiteral("UserAccount"));
  s.profile = store->readString(kSection, QStringLiteral("Profile"));
  s.postOffice = store->readString(kSection, QStringLiteral("PostOffice"));
  s.gateway = store->readString(kSection, QStringLiteral("Gateway"));
  const maildir::MailPasswordScrambler scrambler(platform::SettingsStore::instance());
  s.password = scrambler.unscramble(store->readString(kSection, QStringLiteral("Password")));
  // An empty profile name makes findProfile use the default profile, so the folder and address can
  // be filled while s.profile stays empty. If no profile is found, both keep their defaults.
  if (const auto profile = maildir::findProfile(platform::SettingsStore::instance(), s.profile)) {
    s.maildir = profile->maildir;
    s.address = profile->ownerAddress;
  }
  return s;
}

}  // namespace mailsetup
