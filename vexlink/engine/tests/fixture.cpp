/*
 * Sets up a private desktop root with its conduits, and stands in for the person at the PC. World
 * points the settings at that root when it is built and then fills the conduit registry. Each
 * scripted question notes itself in the asked list and then takes its answer from the front of one
 * queue, so a test has to script answers in the order the engine asks.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <QDir>

#include "deskcore/usermgr.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "platform/settings.h"

namespace vxtest {

QString conduitLibrary(const QString& name) {
  return QStringLiteral(VEXLINK_TEST_CONDUIT_DIR "/lib%1.so").arg(name);
}

World::World() { CmnWriteSettingString("Core", "Path", QFile::encodeName(root()).constData()); }

void World::addConduit(const QByteArray& creator, const QString& library, int priority, const QString& folder,
                       const QString& handheldDb, int kind) {
  conduitreg::ConduitEntry e;
  e.creator = creator;
  e.kind = kind;
  e.library = library;
  e.directory = folder;
  e.localFile = QStringLiteral("memo.dat");
  e.handheldDbs = handheldDb;
  // A negative priority is not stored at all, so the entry keeps whatever its default says.
  if (priority >= 0) e.priority = priority;
  QString error;
  // A failed assertion leaves only this method; the calling test runs on, already marked as
  // failed.
  ASSERT_TRUE(conduitreg::putConduit(e, &error)) << error.toStdString();
}

void World::setConduitValue(const QByteArray& creator, const QString& name, int value) {
  // The key ends in the creator code as eight lowercase hex digits, filled with zeros on the left:
  // 0x1a2b would give 00001a2b.
  const QString key =
      QStringLiteral("Software\\Tredmark\\Skiff Desktop\\Conduit\\") +
      QString::number(conduitreg::creatorCode(creator), 16).rightJustified(8, QLatin1Char('0'));
  platform::SettingsStore::instance().writeInt(key, name, value);
}

int ScriptedPrompts::next(const QString& question, Answer* answer) {
  // A mismatch leaves the script as it is, so the entry at the front still waits for its own
  // question.
  if (script.empty() || script.front().question != question) {
    ADD_FAILURE() << "unexpected question: " << question.toStdString()
                  << (script.empty() ? std::string(" (none scripted)")
                                     : " (scripted: " + script.front().question.toStdString() + ")");
    return vexlink::kPromptTimedOut;
  }
  const Answer a = script.front();
  script.pop_front();
  if (answer) *answer = a;
  return a.result;
}

int ScriptedPrompts::AskPassword(QString* typed) {
  asked << QStringLiteral("password");
  Answer a;
  const int r = next(QStringLiteral("password"), &a);
  *typed = a.text;
  return r;
}

int ScriptedPrompts::AskCreateAccount(int question) {
  asked << QStringLiteral("create %1").arg(question);
  return next(QStringLiteral("create"));
}

int ScriptedPrompts::ChooseAccount(CUserMgr& users, const QString& preselect, CUser** chosen) {
  asked << QStringLiteral("choose");
  preselected = preselect;
  Answer a;
  const int r = next(QStringLiteral("choose"), &a);
  CUser* user = nullptr;
  // With no text in the script, the account handed back is null.
  if (!a.text.isEmpty()) users.FindName(a.text, user);
  *chosen = user;
  return r;
}

int ScriptedPrompts::AskInstallProfile(bool* dontAskAgain) {
  asked << QStringLiteral("profile");
  Answer a;
  const int r = next(QStringLiteral("profile"), &a);
  *dontAskAgain = a.flag;
  return r;
}

int ScriptedPrompts::ShowDuplicateUser(const QString& name) {
  asked << QStringLiteral("duplicate %1").arg(name);
  return next(QStringLiteral("duplicate"));
}

int ScriptedPrompts::AskRelayOrLocal(const QString& name) {
  asked << QStringLiteral("relay %1").arg(name);
  return next(QStringLiteral("relay"));
}

int ScriptedPrompts::AskPrimaryNotFound(const QString& name) {
  asked << QStringLiteral("notfound %1").arg(name);
  return next(QStringLiteral("notfound"));
}

int ScriptedPrompts::ConfirmDesktopPassword(const QString& userName, const QByteArray& stored) {
  asked << QStringLiteral("confirm %1").arg(userName);
  Answer a;
  const int r = next(QStringLiteral("confirm"), &a);
  if (r != vexlink::kPromptOk) return r;
  // The scripted text is checked against the stored password, so an OK answer with a wrong text
  // still comes out as a cancel.
  return password::scrambledEquals(stored, a.text) ? vexlink::kPromptOk : vexlink::kPromptCancel;
}

}  // namespace vxtest
