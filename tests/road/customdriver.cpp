// A notifier of the road tests that takes the person's place at the manager's Custom
// dialog. When an operation starts and the file $ROAD_CUSTOM_SCRIPT is there, it stays
// loaded and watches for the Custom dialog; when that opens it chooses the row of the
// conduit the script names ("<conduit><TAB><radio>"), presses Change, and at the conduit's
// sync-action dialog clicks that radio, ticks "Set as default" and presses OK; then Done.
// It writes what it saw into $ROAD_CUSTOM_SEEN:
//   "user <name>" (the dialog's user), "row <conduit> | <action>" for each row before and
//   again after the change, "dialog <group title>", "dialogs library mapped" or
//   "dialogs library not mapped" (libsyncactiondlg.so while the conduit's dialog is up),
//   and "users saved" when the manager tells its notifiers the user list changed.
#include <dlfcn.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include "deskcore/ui/syncactiondlgs.h"
#include "platform/ui/dialog.h"
#include "vexlink/ui/customdlg.h"

namespace {

constexpr int kNotifyStarted = 1, kNotifyUsersChanged = 4;

void seen(const QString& line) {
  QFile file(qEnvironmentVariable("ROAD_CUSTOM_SEEN"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write((line + '\n').toUtf8());
}

bool dialogLibraryMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libsyncactiondlg.so");
}

void click(QAbstractButton* button) {
  if (button)
    button->click();
  else
    seen(QStringLiteral("missing button"));
}

void listRows(vexlink::ui::CCustomDlg* custom) {
  for (const auto& row : custom->Rows()) seen(QStringLiteral("row %1 | %2").arg(row->name, row->actionText));
}

// The conduit's dialog: the radio and "Set as default", then OK.
void driveAction(CSyncActionDlg* dialog, int radio) {
  if (auto* group = platform::findControl<QGroupBox>(dialog, CSyncActionDlg::kGroupId))
    seen("dialog " + group->title());
  seen(dialogLibraryMapped() ? QStringLiteral("dialogs library mapped")
                             : QStringLiteral("dialogs library not mapped"));
  click(dialog->Radio(radio));
  click(platform::findControl<QAbstractButton>(dialog, CSyncActionDlg::kDefaultCheckId));
  click(platform::findControl<QAbstractButton>(dialog, platform::IDOK));
}

void driveCustom(vexlink::ui::CCustomDlg* custom, const QString& conduit) {
  if (auto* user = platform::findControl<QComboBox>(custom, vexlink::ui::CCustomDlg::kUserComboId))
    seen("user " + user->currentText());
  listRows(custom);
  for (int i = 0; i < custom->List()->count(); ++i) {
    const vexlink::ui::ActionRow* row = custom->List()->RowAt(i);
    if (row && row->name == conduit) custom->List()->setCurrentRow(i);
  }
  // Returns once the conduit's dialog has closed.
  click(platform::findControl<QAbstractButton>(custom, vexlink::ui::CCustomDlg::kChangeId));
  listRows(custom);
  click(platform::findControl<QAbstractButton>(custom, platform::IDOK));
}

// Drives the Custom dialog and the conduit dialog it opens, once each, as they show.
class CustomWatch : public QObject {
 public:
  CustomWatch(QStringList script, QObject* parent) : QObject(parent), script_(std::move(script)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* custom = dynamic_cast<vexlink::ui::CCustomDlg*>(watched); custom && !customDriven_) {
      customDriven_ = true;
      // Once the dialog's own loop runs, as a person's first click comes.
      QTimer::singleShot(0, this, [this, target = QPointer<vexlink::ui::CCustomDlg>(custom)] {
        if (target) driveCustom(target, script_.value(0));
      });
    } else if (auto* action = dynamic_cast<CSyncActionDlg*>(watched); action && !actionDriven_) {
      actionDriven_ = true;
      QTimer::singleShot(0, this, [this, target = QPointer<CSyncActionDlg>(action)] {
        if (target) driveAction(target, script_.value(1).toInt());
      });
    }
    return false;
  }

 private:
  QStringList script_;
  bool customDriven_ = false;
  bool actionDriven_ = false;
};

// The manager frees its notifiers after each operation; the watch must outlive that.
void stayLoaded() {
  Dl_info self;
  if (dladdr(reinterpret_cast<void*>(&stayLoaded), &self) && self.dli_fname)
    dlopen(self.dli_fname, RTLD_NOW | RTLD_NODELETE);
}

bool armed = false;

void arm() {
  QFile scriptFile(qEnvironmentVariable("ROAD_CUSTOM_SCRIPT"));
  if (armed || !scriptFile.open(QIODevice::ReadOnly)) return;
  const QStringList script = QString::fromUtf8(scriptFile.readAll()).trimmed().split('\t');
  scriptFile.close();
  scriptFile.remove();
  stayLoaded();
  armed = true;
  qApp->installEventFilter(new CustomWatch(script, qApp));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int VX_Notify(int code, int) {
  if (code == kNotifyStarted) arm();
  if (code == kNotifyUsersChanged && armed) seen(QStringLiteral("users saved"));
  return 1;
}
