#include "platform/ui/messageboxwindow.h"
#include "uilog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <map>

namespace platform {
namespace {

QMessageBox::StandardButton standardButton(int id) {
  switch (id) {
    case IDOK:
      return QMessageBox::Ok;
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDABORT:
      return QMessageBox::Abort;
    case IDRETRY:
      return QMessageBox::Retry;
    case IDIGNORE:
      return QMessageBox::Ignore;
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::NoButton;
  }
}

QMessageBox::Icon icon(unsigned type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A box whose Escape and close button follow the rule of the box type: a Yes/No box
// cannot be closed without an answer.
class BoxWindow : public QMessageBox {
 public:
  BoxWindow(QWidget* parent, int escapeAnswer) : QMessageBox(parent), escapeAnswer_(escapeAnswer) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && escapeAnswer_ == 0) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (escapeAnswer_ == 0 && !clickedButton()) {
      event->ignore();
      return;
    }
    QMessageBox::closeEvent(event);
  }

 private:
  int escapeAnswer_;
};

void beep(unsigned) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int present(const MessageBoxRequest& request) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // No window can be shown without a widget application: the text goes to the log.
    qCWarning(lcPlatformUi, "%s: %s", qPrintable(request.caption), qPrintable(request.text));
    return messageBoxDefaultAnswer(request.type);
  }
  return runMessageBoxWindow(request);
}

// Installs the window when this library is loaded, and puts the previous hooks back when
// it is unloaded (a plug-in that brought it in may be freed while the host goes on), so
// the core library never calls into code that is gone.
struct Installer {
  Installer() : previousBox(setMessageBoxPresenter(present)), previousBeep(setMessageBeepPresenter(beep)) {}
  ~Installer() {
    setMessageBoxPresenter(std::move(previousBox));
    setMessageBeepPresenter(std::move(previousBeep));
  }
  MessageBoxHook previousBox;
  MessageBeepHook previousBeep;
};
const Installer installer;

}  // namespace

void installMessageBoxWindow() {
  setMessageBoxPresenter(present);
  setMessageBeepPresenter(beep);
}

int runMessageBoxWindow(const MessageBoxRequest& request) {
  QWidget* owner = qobject_cast<QWidget*>(request.owner);
  if (owner) owner = owner->window();
  const int escapeAnswer = messageBoxEscapeAnswer(request.type);
  BoxWindow box(owner, escapeAnswer);
  box.setWindowTitle(request.caption);
  // Texts may hold anything (file names, user names): never read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(request.text);
  box.setIcon(icon(request.type));
  if (request.type & (MB_SYSTEMMODAL | MB_TOPMOST)) box.setWindowFlag(Qt::WindowStaysOnTopHint);

  std::map<QAbstractButton*, int> answers;
  const int defaultAnswer = messageBoxDefaultAnswer(request.type);
  for (const int id : messageBoxButtons(request.type)) {
    QPushButton* button = box.addButton(standardButton(id));
    answers[button] = id;
    if (id == defaultAnswer) box.setDefaultButton(button);
    if (id == escapeAnswer) box.setEscapeButton(button);
  }
  box.exec();
  const auto found = answers.find(box.clickedButton());
  if (found != answers.end()) return found->second;
  return escapeAnswer ? escapeAnswer : defaultAnswer;
}

}  // namespace platform
