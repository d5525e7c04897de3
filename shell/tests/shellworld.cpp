/*
 * Sets up on disk what a desktop needs and then runs one inside the test process. The set-up
 * methods write through the same registry, user list and memo table classes as the program, so a
 * test registers modules, adds users and writes memos first and calls start() afterwards. The user
 * list is loaded afresh from the desktop folder at each call, which lets a test see changes made
 * by another process. Set-up that fails ends the test program at once with qFatal.
 */
#include "shellworld.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "conduitreg/registry.h"
#include "deskcore/keywords.h"
#include "deskcore/usermgr.h"
#include "password/scramble.h"
#include "rectables/memo.h"
#include "shell/mainframe.h"
#include "shell/profile.h"

namespace shelltest {

QString testModule(const QString& name) { return testsupport::builtLibrary("lib" + name + ".so"); }

ShellWorld::ShellWorld() {
  shell::profile::writeString(IDS_KW_CORE, IDS_KW_PATH, env.desktopRoot());
  // The trace is a property of the one application object that all tests in the process share, so
  // lines left by an earlier test are dropped here.
  qApp->setProperty("testModuleTrace", QStringList());
}

ShellWorld::~ShellWorld() { stop(); }

void ShellWorld::registerModule(const QString& creator, const QString& library, const QString& dataFile) {
  conduitreg::ModuleEntry entry;
  entry.creator = creator.toLatin1();
  entry.library = library;
  entry.directory = "memo";
  entry.dataFile = dataFile;
  QString error;
  if (!conduitreg::putModule(entry, &error)) qFatal("registerModule: %s", qPrintable(error));
}

void ShellWorld::registerEntry(const QString& creator, const QString& program, const QString& displayName,
                               const QString& arguments, bool listed, int kind) {
  conduitreg::ConduitEntry entry;
  entry.creator = creator.toLatin1();
  entry.kind = kind;
  entry.program = program;
  // For kind 0 the program path is stored as the library too; other kinds leave the library empty.
  entry.library = kind == 0 ? program : QString();
  entry.displayName = displayName;
  entry.arguments = arguments;
  entry.listed = listed;
  entry.priority = 2;
  QString error;
  if (!conduitreg::putConduit(entry, &error)) qFatal("registerEntry: %s", qPrintable(error));
}

uint32_t ShellWorld::addUser(const QString& name, const QString& password, uint32_t id) {
  CUserMgr users;
  users.SetDirectory(env.desktopRoot());
  auto* user = new CUser;
  user->SetName(name);
  user->SetID(id);
  if (!password.isEmpty()) user->SetPassword(password::scramble(password, id, name.toLatin1()));
  if (users.AddUser(user) != UserErrorNone || users.SaveUsers() != UserErrorNone) qFatal("addUser failed");
  return user->GetID();
}

QString ShellWorld::dataFile(const QString& userName, const QString& folder, const QString& file) const {
  CUserMgr users;
  users.SetDirectory(env.desktopRoot());
  // Stays null when the name is not found, and the result is then an empty string.
  CUser* user = nullptr;
  users.FindName(userName, user);
  return user ? env.desktopRoot() + "/" + user->GetDirectory() + "/" + folder + "/" + file : QString();
}

void ShellWorld::writeMemos(const QString& path, const QStringList& memos) const {
  // The module's folder under the user may not exist before the first start, and SaveTo needs a
  // place to write.
  QDir().mkpath(QFileInfo(path).path());
  rectables::CMemoTable table;
  for (const QString& memo : memos) {
    rectables::CMemoRecord record(&table);
    table.AppendBlankRecord(record);
    record.SetPrivate(memo.startsWith('!'));
    record.SetMemo(memo.startsWith('!') ? memo.mid(1) : memo);
  }
  if (table.SaveTo(path) != 0) qFatal("writeMemos: %s", qPrintable(table.errorString()));
}

QStringList ShellWorld::readMemos(const QString& path) const {
  rectables::CMemoTable table;
  QStringList memos;
  // The marker tells a file that could not be opened from a table without memos, which gives an
  // empty list.
  if (table.OpenFrom(path) != 0) return {"(no table)"};
  rectables::CMemoRecord record(&table);
  rectables::CMemoIterator walk(&table);
  // Both calls return 0 while they find a record and refill the same one, so its text is copied
  // out before the next step.
  for (long found = walk.FindFirst(record); found == 0; found = walk.FindNext(record))
    memos << record.GetMemo();
  return memos;
}

bool ShellWorld::start(const QStringList& arguments) {
  // The object is kept even when InitInstance refuses, so stop() still runs ExitInstance for it.
  m_app = std::make_unique<shell::CDesktopApp>(arguments);
  return m_app->InitInstance();
}

shell::CMainFrame& ShellWorld::frame() { return *m_app->frame(); }

void ShellWorld::stop() {
  // Makes a second call harmless: tests call stop() themselves and the destructor calls it again.
  if (!m_app) return;
  m_app->ExitInstance(0);
  m_app.reset();
}

QStringList ShellWorld::takeTrace() {
  const QStringList trace = qApp->property("testModuleTrace").toStringList();
  qApp->setProperty("testModuleTrace", QStringList());
  return trace;
}

}  // namespace shelltest
