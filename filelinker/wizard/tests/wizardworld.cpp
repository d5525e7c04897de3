/*
 * Sets up the desktop on which the wizard tests run: two users with data files, and one or two
 * applications registered with test conduit libraries. Tests steer those conduits through
 * environment variables and read back what was called from a log file both share. The list of
 * links, the current user and the application categories belong to the whole process, so the
 * constructor clears the list and the categories. A test builds the world first, then changes
 * settings or files, and then asks for a sheet.
 */
#include "wizardworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "binding.h"
#include "conduitreg/registry.h"
#include "filelinker/filelinker.h"
#include "orvocmn/orvocmn.h"
#include "usersfile/usersfile.h"

namespace wizardtest {

namespace {

// The destructor unsets exactly these names, so a new setting must be added here or it would carry
// over into later tests.
constexpr const char* kSettings[] = {"LOG",    "CONFIGURE",  "UPDATE", "IMPORT",
                                     "FILTER", "CATEGORIES", "MAPPING"};

// "memo" gives libfltest_memo.so in the build's conduit folder.
QString conduitLibrary(const char* name) {
  return QStringLiteral(FILELINKER_TEST_CONDUIT_DIR "/libfltest_%1.so").arg(QLatin1String(name));
}

void registerApplication(const QByteArray& creator, const char* library, const QString& directory,
                         const QString& dataFile) {
  conduitreg::ConduitEntry entry;
  entry.creator = creator;
  entry.library = conduitLibrary(library);
  entry.directory = directory;
  entry.localFile = dataFile;
  entry.priority = 2;
  QString error;
  ASSERT_TRUE(conduitreg::putConduit(entry, &error)) << error.toStdString();
}

// The folder equals the name, which is what userFolder() relies on.
usersfile::UserRecord user(uint32_t id, const QByteArray& name) {
  usersfile::UserRecord record;
  record.id = id;
  record.name = name;
  record.folder = name;
  return record;
}

}  // namespace

WizardWorld::WizardWorld(bool twoApplications) : two_(twoApplications) {
  // Checks here are EXPECT, because googletest's ASSERT macros return from the function and cannot
  // be used in a constructor.
  EXPECT_EQ(CmnWriteSettingString("Core", "Path", env_.desktopRoot().toUtf8().constData()), kCmnOk);
  EXPECT_TRUE(
      usersfile::writeUsersFile(env_.desktopRoot() + "/users.dat", {user(4711, "Pat"), user(4712, "Lee")}));
  for (const QString name : {"Pat", "Lee"}) {
    QDir().mkpath(userFolder(name) + "/Memo");
    QDir().mkpath(userFolder(name) + "/Address");
    makeFile(QStringLiteral("desktop/%1/Memo/MEMO.DAT").arg(name), "memo table");
    makeFile(QStringLiteral("desktop/%1/Address/ADDRESS.DAT").arg(name), "address table");
  }
  registerApplication("memo", "memo", "Memo", "MEMO.DAT");
  if (two_) registerApplication("addr", "addr", "Address", "ADDRESS.DAT");
  log_ = env_.path("conduit-calls.txt");
  for (const char* tag : {"MEMO", "ADDR"}) conduitSays(tag, "LOG", QFile::encodeName(log_));
  conduitSays("MEMO", "FILTER", kMemoFilter);
  conduitSays("MEMO", "CATEGORIES", "Unfiled,Business");
  conduitSays("ADDR", "FILTER", "Comma Separated (*.csv)|*.csv|");
  conduitSays("ADDR", "CATEGORIES", "Unfiled");
  // No file of this name is made, so loading it empties the list a previous test may have left.
  SubLoadInfo(env_.path("none"));
  filelinker::setApplicationCategories({});
}

WizardWorld::~WizardWorld() {
  // The conduit is released while its settings are still in place.
  filelinker::freeConduit();
  for (const char* tag : {"MEMO", "ADDR"})
    for (const char* what : kSettings) qunsetenv(QByteArray("FLTEST_") + tag + '_' + what);
}

QString WizardWorld::userFolder(const QString& user) const { return env_.desktopRoot() + '/' + user; }

QString WizardWorld::linksPath(const QString& directory, const QString& user) const {
  return userFolder(user) + '/' + directory + "/Subsc.dat";
}

// Opening for writing truncates, so a second call replaces the file. It is closed on return, so
// the caller can read it at once.
QString WizardWorld::makeFile(const QString& relative, const QByteArray& bytes) {
  const QString path = env_.path(relative);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
  return path;
}

// The order of the users matters: Pat is entry 0, the fallback for an unknown name. Applications
// are looked up on each call.
std::unique_ptr<filelinker::wizard::CFLnkWizardSheet> WizardWorld::sheet(const QString& userName) {
  filelinker::setCurrentUser(userName, QString());
  std::vector<filelinker::wizard::UserEntry> users = {{"Pat", userFolder("Pat")}, {"Lee", userFolder("Lee")}};
  return std::make_unique<filelinker::wizard::CFLnkWizardSheet>(users, filelinker::discoverApplications());
}

// "MEMO" and "IMPORT" set FLTEST_MEMO_IMPORT, which holds until it is set again or the world ends.
void WizardWorld::conduitSays(const char* tag, const char* what, const QByteArray& value) {
  qputenv(QByteArray("FLTEST_") + tag + '_' + what, value);
}

QStringList WizardWorld::calls() const {
  QFile file(log_);
  // No log file means that nothing has been called since clearCalls().
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) {
      // The entry point and what it read; the address is checked by the binding's tests.
      const QList<QByteArray> parts = line.split(' ');
      // Cuts out the second word: with a 10-letter name and a 4-character address, the rest starts
      // at 16. Taking it whole keeps spaces in paths.
      lines << QString::fromUtf8(parts.value(0) + ' ' +
                                 line.mid(parts.value(0).size() + parts.value(1).size() + 2));
    }
  return lines;
}

void WizardWorld::clearCalls() { QFile::remove(log_); }

// Borrows the process's list to write the file and empties it again, so a sheet has to read the
// links from disk.
void WizardWorld::writeLinks(const QString& path, const std::vector<CSubInfo*>& links) {
  SubLoadInfo(env_.path("none"));
  for (CSubInfo* link : links) SubAppendInfo(link);
  ASSERT_EQ(SubSaveInfo(path), 0) << filelinker::lastErrorString().toStdString();
  SubLoadInfo(env_.path("none"));
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray WizardWorld::readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "Phones" gets the path /lists/phones.csv, which need not exist. Fields not set here keep
// CSubInfo's defaults.
std::unique_ptr<CSubInfo> makeLink(const QString& category, int frequency, int disabled, int removeMode) {
  auto link = std::make_unique<CSubInfo>();
  link->m_strCategory = category;
  link->m_strOldCategory = category;
  link->m_nFrequency = frequency;
  link->m_bDisabled = disabled;
  link->m_nRemoveMode = removeMode;
  link->m_timeLastUpdate = 946900800;  // 2000-01-03 12:00 UTC
  link->m_strFilePath = QStringLiteral("/lists/%1.csv").arg(category.toLower());
  return link;
}

}  // namespace wizardtest
