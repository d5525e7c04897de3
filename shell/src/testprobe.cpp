/*
 * Lets another process read and operate the main window through messages. fromEnvironment sets up
 * an endpoint that delivers to OnMessage, which picks the action by wParam and answers 1 or 0.
 * Longer data goes through files: the state is written to file_, and text to type is read from the
 * same name with ".in" added. Typing and clicking find their target by control id with
 * shownControl.
 */
#include "testprobe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include "platform/atomicfile.h"
#include "platform/ipc.h"
#include "platform/ui/dialog.h"
#include "shell/mainframe.h"

namespace shell {

namespace {

constexpr char kProbeClass[] = "Orvo Test Probe";

// There is no code 1; it falls to the default case and is answered 0.
enum ProbeCode { kState = 0, kType = 2, kClick = 3, kCommand = 4, kClose = 5 };

// Asks whether the widget would show if its window did, so a hidden or minimised main window does
// not hide its controls from the probe.
bool shown(const QWidget* widget) { return widget->isVisibleTo(widget->window()); }

// sendEvent delivers directly and returns when the event has been handled, so keys arrive in order
// and their effect is there on return.
void sendKey(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

}  // namespace

std::unique_ptr<TestProbe> TestProbe::fromEnvironment(CMainFrame& frame) {
  const QString file = qEnvironmentVariable("ORVO_TEST_PROBE");
  if (file.isEmpty()) return nullptr;
  auto probe = std::make_unique<TestProbe>(frame, file);
  // The endpoint is given the probe's bare address, so the probe has to stay where it is on the
  // heap; handing on the unique_ptr does not move it.
  probe->endpoint_ = std::make_unique<platform::WindowEndpoint>(probe.get(), QSet<uint32_t>{WM_TEST_PROBE});
  if (!probe->endpoint_->listen(QString::fromLatin1(kProbeClass))) return nullptr;
  return probe;
}

TestProbe::TestProbe(CMainFrame& frame, const QString& file) : frame_(frame), file_(file) {}

TestProbe::~TestProbe() = default;

platform::LRESULT TestProbe::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg != WM_TEST_PROBE) return 0;
  const int argument = static_cast<int>(lParam);
  switch (wParam) {
    case kState:
      return writeState() ? 1 : 0;
    case kType:
      return type(argument) ? 1 : 0;
    case kClick:
      return click(argument) ? 1 : 0;
    case kCommand:
      // The answer 1 means queued, not carried out. The timer's context and the QPointer both
      // cover a frame destroyed before the event loop gets to it.
      QTimer::singleShot(0, &frame_, [frame = QPointer<CMainFrame>(&frame_), argument] {
        if (frame) frame->ExecuteCommand(uint32_t(argument));
      });
      return 1;
    case kClose:
      QTimer::singleShot(0, &frame_, [frame = QPointer<CMainFrame>(&frame_)] {
        if (frame) frame->CloseFrame();
      });
      return 1;
    default:
      return 0;
  }
}

bool TestProbe::writeState() const {
  QStringList lines{QStringLiteral("enabled %1").arg(frame_.isEnabled() ? 1 : 0)};
  if (const QWidget* modal = QApplication::activeModalWidget())
    lines << QStringLiteral("modal ") + modal->windowTitle();
  for (const QAbstractItemView* list : frame_.findChildren<QAbstractItemView*>()) {
    // The lists of the window itself, not those of its combo boxes' pop-ups.
    if (list->window() != &frame_ || !shown(list) || !list->model()) continue;
    const QAbstractItemModel& model = *list->model();
    for (int row = 0; row < model.rowCount(); ++row) {
      // Tabs inside a cell are treated like column borders: a single cell holding "a", a tab and
      // "b" gives "row a | b".
      QStringList columns;
      for (int column = 0; column < model.columnCount(); ++column)
        columns << model.index(row, column)
                       .data()
                       .toString()
                       .split(QLatin1Char('\t'))
                       .join(QStringLiteral(" | "));
      lines << QStringLiteral("row ") + columns.join(QStringLiteral(" | "));
    }
  }
  for (const QWidget* field : frame_.findChildren<QWidget*>()) {
    const int id = platform::controlId(field);
    // Id 0 stands for a widget without a control id.
    if (id == 0 || !shown(field)) continue;
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
      lines << QStringLiteral("field %1 %2").arg(id).arg(line->text());
    else if (const auto* text = qobject_cast<const QPlainTextEdit*>(field))
      lines << QStringLiteral("field %1 %2").arg(id).arg(text->toPlainText());
  }
  return platform::writeFileAtomically(file_, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

bool TestProbe::type(int id) const {
  QWidget* control = shownControl(id);
  QFile input(file_ + QStringLiteral(".in"));
  if (!control || !input.open(QIODevice::ReadOnly)) return false;
  const QString text = QString::fromUtf8(input.readAll());
  control->setFocus(Qt::OtherFocusReason);
  // With the old text selected, the first key typed replaces it.
  if (auto* line = qobject_cast<QLineEdit*>(control)) line->selectAll();
  if (auto* text = qobject_cast<QPlainTextEdit*>(control)) text->selectAll();
  // The key code comes from the upper-case letter while the text keeps its case: 'a' is sent as
  // key 0x41, which is Qt::Key_A, with the text "a".
  for (const QChar c : text)
    sendKey(control, c == QLatin1Char('\n') ? int(Qt::Key_Return) : int(c.toUpper().unicode()), QString(c));
  return true;
}

bool TestProbe::click(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(shownControl(id));
  if (!button || !button->isEnabled()) return false;
  // Runs the button's handlers before returning, so the answer waits for them, unlike that of a
  // command.
  button->click();
  return true;
}

// Hidden controls with the same id are passed over; the first shown one wins.
QWidget* TestProbe::shownControl(int id) const {
  for (QWidget* widget : frame_.findChildren<QWidget*>())
    if (platform::controlId(widget) == id && shown(widget)) return widget;
  return nullptr;
}

}  // namespace shell
