#pragma once
// Drives the real desktop program in tests: starts build/bin/orvo with the test driver
// plug-in (ORVO_TEST_DRIVER) in the caller's environment (a TestEnvironment's folders,
// offscreen) and talks to it as a person would use it: menu commands, the file dialogs'
// lists chosen by file type, buttons, what the views and dialogs show, and scripted
// answers to its message boxes. Requests and answers are JSON objects (see plugin.cpp
// for the requests: state, expect-box, menu, command, modal, view, choose-file, click,
// set-text, select-row, accept, reject, keys, find-tooltip, double-click, close).
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvodriver {

class Desktop {
 public:
  // Starts orvo with these arguments and extra environment ("NAME=value"), in
  // `workingDirectory` when one is given (where its file dialogs open).
  explicit Desktop(const QStringList& arguments = {}, const QStringList& environment = {},
                   const QString& workingDirectory = {});
  // Ends the program if it still runs (a test closes it itself to see it end).
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Whether the program took the driver's connection (false once it ended early).
  bool connected() const { return socket_.state() == QLocalSocket::ConnectedState; }
  // One request and its answer; {"ok": false, "error": ...} when the program is gone.
  QJsonObject request(const QJsonObject& request);
  // Repeats a request until `done` accepts its answer or the program ends (at most
  // `limitMs` as a safety net); the last answer.
  QJsonObject requestUntil(const QJsonObject& request, const std::function<bool(const QJsonObject&)>& done,
                           int limitMs = 30000);

  // A menu item by its path of texts without "&" ("File", "Import..."); true when chosen.
  bool menu(const QStringList& path);
  // The modal window once one whose title contains `title` shows; empty when none came.
  QJsonObject waitForModal(const QString& title);
  // Once no modal window shows any more.
  bool waitForNoModal();
  // The active view's controls (see plugin.cpp).
  QJsonObject view() { return request({{"do", "view"}}); }
  // The control with this id among the controls of a described window or view.
  static QJsonObject control(const QJsonObject& window, int id);
  // Scripted answer to the next message box whose text contains `textPart`.
  void expectBox(const QString& textPart, int answer);
  // The message boxes shown so far.
  QJsonArray boxes() { return request({{"do", "state"}}).value("boxes").toArray(); }

  // Closes the main window as a person does and waits for the program's end; its exit
  // code, or -1 when it did not end by itself.
  int closeAndWait();
  // Waits for the program's end without closing it (it ends by itself).
  int waitForEnd();
  // The program's error output so far (the driver writes each box there too).
  QString errorOutput();

 private:
  QProcess process_;
  QLocalSocket socket_;
  QString error_;
};

}  // namespace orvodriver
