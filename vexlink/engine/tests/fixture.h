#pragma once
// What the engine's tests share: a private test world with a desktop root, conduits
// registered from the test libraries, a recording view and scripted questions.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

#include "conduitreg/registry.h"
#include "testsupport/testenv.h"
#include "vexlink/operationview.h"
#include "vexlink/prompts.h"

class CUser;
class CUserMgr;

namespace vxtest {

// Path of a test conduit library ("vxtest_v101" -> .../libvxtest_v101.so).
QString conduitLibrary(const QString& name);

class World {
 public:
  World();
  const testsupport::TestEnvironment& env() const { return env_; }
  QString root() const { return env_.desktopRoot(); }
  // Registers a conduit; the priority is left absent when negative.
  void addConduit(const QByteArray& creator, const QString& library, int priority = 2,
                  const QString& folder = QStringLiteral("memo"),
                  const QString& handheldDb = QStringLiteral("MemoDB"), int kind = 0);
  // Writes one value of a conduit's entry as it is, without the registry's checks.
  void setConduitValue(const QByteArray& creator, const QString& name, int value);

 private:
  testsupport::TestEnvironment env_;
};

// Records what an operation shows.
class RecordingView : public vexlink::OperationView {
 public:
  void OpenProgress() override {
    open = true;
    ++opened;
    if (onOpen) onOpen();
  }
  void CloseProgress() override { open = false; }
  bool ProgressIsOpen() const override { return open; }
  void SetProgressStatus(const QString& text) override {
    statuses << text;
    if (onStatus) onStatus(text);
  }
  void SetProgressUser(const QString& text) override { users << text; }
  void SetProgressPicture(int mode) override { pictures << mode; }
  void BringProgressToFront() override {}
  void ShowEndNotice(int notice, const QString& logPath, CUserMgr*, CUser*) override {
    notices << notice;
    noticeLogs << logPath;
  }
  void SetTrayTip(const QString& text) override { tip = text; }

  bool open = false;
  int opened = 0;
  QStringList statuses;
  QStringList users;
  QList<int> pictures;
  QList<int> notices;
  QStringList noticeLogs;
  QString tip;
  std::function<void(const QString&)> onStatus;
  std::function<void()> onOpen;
};

// Answers each question from a script; an unscripted question fails the test and
// counts as timed out.
class ScriptedPrompts : public vexlink::OperationPrompts {
 public:
  struct Answer {
    QString question;  // "password", "create", "choose", "warn", "profile", "duplicate", "primary", "relay",
                       // "notfound", "confirm"
    int result = vexlink::kPromptOk;
    QString text;  // the typed password, the account to choose
    bool flag = false;
  };
  void expect(const QString& question, int result, const QString& text = {}, bool flag = false) {
    script.push_back({question, result, text, flag});
  }

  void SetDismissTime(int ms) override { dismissMs = ms; }
  int AskPassword(QString* typed) override;
  int AskCreateAccount(int question) override;
  int ChooseAccount(CUserMgr& users, const QString& preselect, CUser** chosen) override;
  void CloseAccountChoice() override { closedChoice = true; }
  int WarnProfileData() override { return next("warn"); }
  int AskInstallProfile(bool* dontAskAgain) override;
  int ShowDuplicateUser(const QString& name) override;
  int AskMakePrimary() override { return next("primary"); }
  int AskRelayOrLocal(const QString& name) override;
  int AskPrimaryNotFound(const QString& name) override;
  int ConfirmDesktopPassword(const QString& userName, const QByteArray& stored) override;
  void ShowMessage(const QString& text, bool) override { messages << text; }

  std::deque<Answer> script;
  QStringList asked;  // every question, with its detail ("create 159", "duplicate Pat")
  QStringList messages;
  QString preselected;
  int dismissMs = -1;
  bool closedChoice = false;

 private:
  int next(const QString& question, Answer* answer = nullptr);
};

}  // namespace vxtest
