/*
 * Settles the answer to a message box by trying in turn an installed answerer, the scripted
 * answers from the environment, a stop of the process if unexpected boxes are fatal, an installed
 * presenter and at last the default button. The public functions fill in a request and hand it to
 * one routine. Hooks and caption live in one process-wide object without a lock, so they must not
 * be set while another thread shows a box.
 */
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/resources.h"

namespace platform {
namespace {

struct Hooks {
  MessageBoxHook answerer;
  MessageBoxHook presenter;
  MessageBeepHook beepObserver;
  MessageBeepHook beepPresenter;
  QString caption;
  // Tells a caption set to an empty text from none set, where the application name is used.
  bool captionSet = false;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

// ORVO_MESSAGEBOX_ANSWERS: the answers a test gives, in turn, to the boxes of a program it
// started ("yes,ok"); each box so answered is written to stderr with its answer.
struct ScriptedAnswers {
  QStringList answers;
  qsizetype next = 0;
};

ScriptedAnswers& scriptedAnswers() {
  // The variable is read once, when the first box gets this far; a later change to it has no
  // effect.
  static ScriptedAnswers script{
      qEnvironmentVariable("ORVO_MESSAGEBOX_ANSWERS").split(u',', Qt::SkipEmptyParts)};
  return script;
}

// The order of the names must follow the consecutive answer codes: "yes" is at index 5 and gives
// IDOK + 5. An unknown name gives 0, which is no button.
int answerOfName(const QString& name) {
  static const char* const names[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  for (int i = 0; i < 7; ++i)
    if (name.trimmed().compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return IDOK + i;
  return 0;
}

[[noreturn]] void stopOnUnexpected(const MessageBoxRequest& request) {
  // A program started by a test: stop with the box's text rather than wait for a click.
  std::fprintf(stderr, "Unexpected message box \"%s\": %s\n", qPrintable(request.caption),
               qPrintable(request.text));
  // _Exit runs no destructors or exit handlers and need not flush streams, so the flush comes
  // first.
  std::fflush(stderr);
  std::_Exit(kUnexpectedMessageBoxExit);
}

int show(const MessageBoxRequest& request) {
  Hooks& h = hooks();
  if (h.answerer) return h.answerer(request);
  ScriptedAnswers& script = scriptedAnswers();
  if (script.next < script.answers.size()) {
    const QString name = script.answers[script.next++].trimmed();
    const int answer = answerOfName(name);
    // The answer must be a button of this box: "yes" to an OK/Cancel box stops the program,
    // whether or not unexpected boxes are fatal.
    if (!isMessageBoxAnswer(request.type, answer)) stopOnUnexpected(request);
    std::fprintf(stderr, "Message box \"%s\": %s -> %s\n", qPrintable(request.caption),
                 qPrintable(request.text), qPrintable(name));
    std::fflush(stderr);
    return answer;
  }
  // Reached once the script is used up or was empty. The presence of the variable is what counts,
  // so a value of 0 also stops the program.
  if (qEnvironmentVariableIsSet("ORVO_UNEXPECTED_MESSAGEBOX_FATAL")) stopOnUnexpected(request);
  if (h.presenter) return h.presenter(request);
  // No window system here: say it on the console and take the default button.
  std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
  return messageBoxDefaultAnswer(request.type);
}

}  // namespace

std::vector<int> messageBoxButtons(unsigned type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int messageBoxDefaultAnswer(unsigned type) {
  const std::vector<int> buttons = messageBoxButtons(type);
  // With the Win32 values, MB_YESNO | MB_DEFBUTTON2 gives 0x100 >> 8 = 1, so IDNO; a third default
  // on two buttons is out of range and falls back to the first.
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

bool isMessageBoxAnswer(unsigned type, int answer) {
  const std::vector<int> buttons = messageBoxButtons(type);
  return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

// Cancel if the box has it, OK if that is the sole button, else 0: a Yes/No box has no escape
// answer.
int messageBoxEscapeAnswer(unsigned type) {
  if (isMessageBoxAnswer(type, IDCANCEL)) return IDCANCEL;
  const std::vector<int> buttons = messageBoxButtons(type);
  return buttons == std::vector<int>{IDOK} ? IDOK : 0;
}

int MessageBox(QObject* owner, const QString& text, const QString& caption, unsigned type) {
  MessageBoxRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = caption;
  request.type = type;
  return show(request);
}

int AfxMessageBox(const QString& text, unsigned type, unsigned helpId) {
  MessageBoxRequest request;
  request.text = text;
  request.caption = applicationCaption();
  request.type = type;
  request.helpId = helpId;
  return show(request);
}

int AfxMessageBox(uint32_t stringId, unsigned type, unsigned helpId) {
  return AfxMessageBox(LoadString(stringId), type, helpId);
}

// Returns the caption in effect before, which may be the application name; passing it back later
// pins that name as a set caption.
QString setApplicationCaption(const QString& caption) {
  Hooks& h = hooks();
  QString previous = applicationCaption();
  h.caption = caption;
  h.captionSet = true;
  return previous;
}

QString applicationCaption() {
  const Hooks& h = hooks();
  if (h.captionSet) return h.caption;
  return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

void MessageBeep(unsigned type) {
  Hooks& h = hooks();
  if (h.beepObserver)
    h.beepObserver(type);
  else if (h.beepPresenter)
    h.beepPresenter(type);
}

MessageBoxHook setMessageBoxAnswerer(MessageBoxHook answerer) {
  return std::exchange(hooks().answerer, std::move(answerer));
}

MessageBoxHook setMessageBoxPresenter(MessageBoxHook presenter) {
  return std::exchange(hooks().presenter, std::move(presenter));
}

MessageBeepHook setMessageBeepObserver(MessageBeepHook observer) {
  return std::exchange(hooks().beepObserver, std::move(observer));
}

MessageBeepHook setMessageBeepPresenter(MessageBeepHook presenter) {
  return std::exchange(hooks().beepPresenter, std::move(presenter));
}

}  // namespace platform
