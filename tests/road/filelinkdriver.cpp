// A notifier of the road tests that takes the person's place at the File Link wizard the
// manager opens. When an operation or the File Link command starts and the file
// $ROAD_FILELINK_SCRIPT is there, it waits for the wizard, does what the script's one line
// says and writes what it saw into $ROAD_FILELINK_SEEN:
//   "create<TAB>category<TAB>file": Next on the start page, the category and the file typed
//     on the new-link page, Next, Done on the confirmation page;
//   "list": "Modify or remove an existing link", Next, the rows read, a picture of the page
//     into $ROAD_FILELINK_PICTURE, Done.
// Seen lines: "user <name>", "page <id>", "row <category> | <application> | <frequency>",
// "box <text>" for each message box (answered as Enter answers it), and last "ended ok" or
// "ended failed", as the manager tells its notifiers how the command went.
// It never refuses anything.
#include <dlfcn.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QWizard>

#include "platform/messagebox.h"
#include "platform/ui/dialog.h"

namespace {

// Control ids of the wizard's pages, and the existing links' row roles.
constexpr int kUserCombo = 1068, kModifyRadio = 1058, kCategoryEdit = 1013, kFileEdit = 1045,
              kLinkList = 1002;
constexpr int kApplicationRole = Qt::UserRole + 1, kFrequencyRole = Qt::UserRole + 2;

constexpr int kNotifyStarted = 1, kNotifyEndedOk = 2, kNotifyEndedFailed = 3;

void seen(const QString& line) {
  QFile file(qEnvironmentVariable("ROAD_FILELINK_SEEN"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write((line + '\n').toUtf8());
}

template <typename T>
T* control(QWizard* wizard, int id) {
  T* found = platform::findControl<T>(wizard, id);
  if (!found) seen(QStringLiteral("missing control %1").arg(id));
  return found;
}

void click(QAbstractButton* button) {
  if (button) button->click();
}

void drive(QWizard* wizard, const QStringList& script) {
  if (auto* user = control<QComboBox>(wizard, kUserCombo)) seen("user " + user->currentText());
  if (script.value(0) == "create") {
    click(wizard->button(QWizard::NextButton));
    if (auto* category = control<QLineEdit>(wizard, kCategoryEdit)) category->setText(script.value(1));
    if (auto* file = control<QLineEdit>(wizard, kFileEdit)) file->setText(script.value(2));
    click(wizard->button(QWizard::NextButton));
  } else if (script.value(0) == "list") {
    click(control<QRadioButton>(wizard, kModifyRadio));
    click(wizard->button(QWizard::NextButton));
    if (auto* rows = control<QListWidget>(wizard, kLinkList)) {
      for (int i = 0; i < rows->count(); ++i) {
        const QListWidgetItem* row = rows->item(i);
        seen(QStringLiteral("row %1 | %2 | %3")
                 .arg(row->text(), row->data(kApplicationRole).toString(),
                      row->data(kFrequencyRole).toString()));
      }
    }
    const QString picture = qEnvironmentVariable("ROAD_FILELINK_PICTURE");
    if (!picture.isEmpty()) wizard->grab().save(picture);
  }
  seen(QStringLiteral("page %1").arg(wizard->currentId()));
  // Done where the script ends; a wizard that did not get there is cancelled.
  if (wizard->button(QWizard::FinishButton)->isVisible())
    click(wizard->button(QWizard::FinishButton));
  else
    wizard->reject();
}

// Drives the first wizard that shows while armed.
class WizardWatch : public QObject {
 public:
  WizardWatch(QStringList script, QObject* parent) : QObject(parent), script_(std::move(script)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* wizard = qobject_cast<QWizard*>(watched);
    if (wizard && event->type() == QEvent::Show && !driven_) {
      driven_ = true;
      // Once the wizard's own loop runs, as a person's first click comes.
      QTimer::singleShot(0, this, [this, target = QPointer<QWizard>(wizard)] {
        if (target) drive(target, script_);
      });
    }
    return false;
  }

 private:
  QStringList script_;
  bool driven_ = false;
};

WizardWatch* watch = nullptr;  // while armed; the application owns it
platform::MessageBoxHook previousAnswerer;

// The manager frees its notifiers after each command; the watch and the box answerer
// must outlive that.
void stayLoaded() {
  Dl_info self;
  if (dladdr(reinterpret_cast<void*>(&stayLoaded), &self) && self.dli_fname)
    dlopen(self.dli_fname, RTLD_NOW | RTLD_NODELETE);
}

void arm() {
  QFile scriptFile(qEnvironmentVariable("ROAD_FILELINK_SCRIPT"));
  if (watch || !scriptFile.open(QIODevice::ReadOnly)) return;
  const QStringList script = QString::fromUtf8(scriptFile.readAll()).trimmed().split('\t');
  scriptFile.close();
  scriptFile.remove();
  stayLoaded();
  watch = new WizardWatch(script, qApp);
  qApp->installEventFilter(watch);
  previousAnswerer = platform::setMessageBoxAnswerer([](const platform::MessageBoxRequest& box) {
    seen("box " + box.text);
    return platform::messageBoxDefaultAnswer(box.type);
  });
}

void disarm(bool ok) {
  if (!watch) return;
  qApp->removeEventFilter(watch);
  watch->deleteLater();
  watch = nullptr;
  platform::setMessageBoxAnswerer(previousAnswerer);
  seen(ok ? "ended ok" : "ended failed");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int VX_Notify(int code, int) {
  if (code == kNotifyStarted) arm();
  if (code == kNotifyEndedOk || code == kNotifyEndedFailed) disarm(code == kNotifyEndedOk);
  return 1;
}
