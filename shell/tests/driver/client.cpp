/*
 * Starts the orvo program as a child process with the driver plug-in named in its environment and
 * talks to it over a local socket, one JSON line out and one line back. The constructor keeps
 * trying to connect until it succeeds, the program ends or 30 seconds pass. Requests go through
 * request(), which blocks for the answer, and the waits for modal windows repeat it through
 * requestUntil(). Actions that open windows run in the program after the answer, so a caller has
 * to wait for their effect.
 */
#include "orvodriver/orvodriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTest>

#include "testsupport/testenv.h"

namespace orvodriver {

Desktop::Desktop(const QStringList& arguments, const QStringList& environment,
                 const QString& workingDirectory) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The process id in the name keeps test programs that run at the same time from sharing a
  // socket.
  const QString socketName = qEnvironmentVariable("ORVO_RUNTIME_DIR", QDir::tempPath()) +
                             QStringLiteral("/orvo-test-driver-%1").arg(QCoreApplication::applicationPid());
  env.insert("ORVO_TEST_DRIVER", testsupport::builtLibrary("liborvotestdriver.so"));
  env.insert("ORVO_TEST_DRIVER_SOCKET", socketName);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Qt's own settings (the file dialogs' last folder) stay in the test's folders, so the
  // file dialogs open where the test starts the program.
  if (env.contains("ORVO_CONFIG_HOME")) env.insert("XDG_CONFIG_HOME", env.value("ORVO_CONFIG_HOME") + "/qt");
  // The caller's pairs go in last and so replace what was set above. The text is split at the
  // first equals sign: "A=b=c" sets A to "b=c".
  for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
  process_.setProcessEnvironment(env);
  if (!workingDirectory.isEmpty()) process_.setWorkingDirectory(workingDirectory);
  process_.start(testsupport::builtProgram("orvo"), arguments);
  // The program listens once its application object is made; until then, and after an
  // early end, the connection is refused.
  QTest::qWaitFor(
      [&] {
        // Giving true here ends the wait early when the program is gone; connected() then tells
        // the two outcomes apart.
        if (process_.state() == QProcess::NotRunning) return true;
        socket_.connectToServer(socketName);
        return socket_.waitForConnected(200);
      },
      30000);
}

Desktop::~Desktop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(10000);
}

QJsonObject Desktop::request(const QJsonObject& request) {
  if (!connected()) return {{"ok", false}, {"error", "the program is not connected"}};
  socket_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
  socket_.flush();
  // An answer may arrive in pieces, so reading waits for a whole line. The 30 seconds count for
  // each piece and not for the whole answer.
  while (!socket_.canReadLine()) {
    if (!socket_.waitForReadyRead(30000))
      return {{"ok", false}, {"error", "no answer: " + socket_.errorString()}};
  }
  return QJsonDocument::fromJson(socket_.readLine()).object();
}

QJsonObject Desktop::requestUntil(const QJsonObject& r, const std::function<bool(const QJsonObject&)>& done,
                                  int limitMs) {
  QJsonObject answer;
  QTest::qWaitFor(
      [&] {
        // A lost connection ends the repeating too, since request() would give the same error
        // until the limit.
        answer = request(r);
        return done(answer) || !connected();
      },
      limitMs);
  return answer;
}

bool Desktop::menu(const QStringList& path) {
  const QJsonObject answer = request({{"do", "menu"}, {"path", QJsonArray::fromStringList(path)}});
  if (!answer.value("ok").toBool()) qWarning("orvodriver: %s", qPrintable(answer.value("error").toString()));
  return answer.value("ok").toBool();
}

namespace {

bool showsModal(const QJsonObject& answer, const QString& title) {
  const QJsonValue window = answer.value("window");
  return window.isObject() && window.toObject().value("title").toString().contains(title);
}

}  // namespace

QJsonObject Desktop::waitForModal(const QString& title) {
  const QJsonObject answer =
      requestUntil({{"do", "modal"}}, [&](const QJsonObject& a) { return showsModal(a, title); });
  // The answer is tested again because requestUntil() also returns its last answer when the time
  // ran out.
  return showsModal(answer, title) ? answer.value("window").toObject() : QJsonObject();
}

bool Desktop::waitForNoModal() {
  const QJsonObject answer = requestUntil({{"do", "modal"}}, [](const QJsonObject& a) {
    // An error answer has no "window" at all, which is undefined and not null, so it cannot pass
    // for the absence of a modal window.
    return a.value("ok").toBool() && a.value("window").isNull();
  });
  return answer.value("ok").toBool() && answer.value("window").isNull();
}

QJsonObject Desktop::control(const QJsonObject& window, int id) {
  for (const QJsonValue& c : window["controls"].toArray())
    if (c["id"].toInt() == id) return c.toObject();
  return {};
}

void Desktop::expectBox(const QString& textPart, int answer) {
  request({{"do", "expect-box"}, {"text", textPart}, {"answer", answer}});
}

int Desktop::closeAndWait() {
  request({{"do", "close"}});
  return waitForEnd();
}

int Desktop::waitForEnd() {
  // A timeout and a crash both give -1, so an exit code from here means a normal end.
  if (!process_.waitForFinished(60000)) return -1;
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QString Desktop::errorOutput() {
  // Reading empties the process's buffer, so the text is gathered in a member and repeated calls
  // return all of it.
  error_ += QString::fromUtf8(process_.readAllStandardError());
  return error_;
}

}  // namespace orvodriver
