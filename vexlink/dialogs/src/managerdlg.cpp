/*
 * Builds the manager's modal dialogs on a base that can dismiss itself after a set time. The
 * caller constructs a dialog, sets its dismiss time and runs it; OnInitDialog then creates the
 * DismissTimer, which waits for the dialog to be shown. The result is the id of the button that
 * ended the dialog, or kDismissed when the time ran out. CManagerDlg and the classes built on it
 * also let a click or key stop the countdown.
 */
#include "vexlink/ui/managerdlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "vexlink/strings.h"
#include "vexlink/ui/dismisstimer.h"

namespace vexlink::ui {

namespace {

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

CAutoDismissDlg::CAutoDismissDlg(uint32_t templateId, QWidget* parent)
    : platform::Dialog(parent, templateId) {}

CAutoDismissDlg::~CAutoDismissDlg() = default;

void CAutoDismissDlg::ApplyDefaultDismissTime() {
  int32_t seconds = 60;
  CmnReadSettingInt("Vexlink Manager", "DefaultDismissTime", &seconds, 60);
  // A setting of 60 gives 60000 ms. Zero or a negative value gives 0, and OnInitDialog then
  // creates no timer, so the dialog waits indefinitely.
  dismissMs_ = seconds > 0 ? seconds * 1000 : 0;
}

void CAutoDismissDlg::StopDismiss() {
  if (timer_) timer_->stop();
}

// Without a timer the answer is false, so callers may ask whether or not a dismiss time was set.
bool CAutoDismissDlg::TimedOut() const { return timer_ && timer_->timedOut(); }

void CAutoDismissDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  // Created here and not in the constructor, because derived constructors set stopOnTouch_ and
  // callers set the time after construction. The dialog is the timer's parent and deletes it; the
  // null check keeps a repeated initialisation from adding a second one.
  if (dismissMs_ > 0 && !timer_) timer_ = new DismissTimer(this, dismissMs_, stopOnTouch_);
}

CManagerDlg::CManagerDlg(uint32_t templateId, QWidget* parent) : CAutoDismissDlg(templateId, parent) {
  stopOnTouch_ = true;
}

CQuestionDlg::CQuestionDlg(uint32_t templateId, const QString& caption, const QStringList& texts,
                           const QList<Button>& buttons, QWidget* parent, const QString& checkBox)
    : CManagerDlg(templateId, parent) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  for (const QString& text : texts) layout->addWidget(wrappedLabel(text, this));
  // Without a check box text check_ stays null, and Checked then reports false.
  if (!checkBox.isEmpty()) {
    check_ = new QCheckBox(checkBox, this);
    platform::setControlId(check_, 10040);
    layout->addWidget(check_);
  }
  auto* row = new QHBoxLayout;
  row->addStretch();
  // The order of the list matters: only the first button gets true as makeButton's last argument,
  // as the OK buttons of the other dialogs do.
  for (int i = 0; i < buttons.size(); ++i) row->addWidget(makeButton(buttons[i].text, buttons[i].id, i == 0));
  layout->addLayout(row);
}

bool CQuestionDlg::Checked() const { return check_ && check_->isChecked(); }

// Each button closes the dialog with its own id as the result, so an id equal to kDismissed could
// not be told from a timeout by the result alone.
void CQuestionDlg::OnButton(int id) { EndDialog(id); }

CPasswordDlg::CPasswordDlg(QWidget* parent) : CManagerDlg(kTemplateId, parent) {
  setWindowTitle(VexlinkString(kStrPasswordCaption));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(VexlinkString(kStrPasswordPrompt), this);
  edit_ = new QLineEdit(this);
  edit_->setEchoMode(QLineEdit::Password);
  edit_->setMaxLength(31);
  platform::setControlId(edit_, kEditId);
  label->setBuddy(edit_);
  layout->addWidget(label);
  layout->addWidget(edit_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(makeButton(VexlinkString(kStrOk), platform::IDOK, true));
  layout->addLayout(row);
}

QString CPasswordDlg::Typed() const { return edit_->text(); }

CDuplicateUserDlg::CDuplicateUserDlg(const QString& userName, QWidget* parent)
    : CManagerDlg(kTemplateId, parent) {
  setWindowTitle(VexlinkString(kStrAppName));
  auto* layout = new QVBoxLayout(this);
  auto* first = wrappedLabel(platform::FormatString(VexlinkString(kStrDuplicateUser1), {userName}), this);
  auto* second = wrappedLabel(platform::FormatString(VexlinkString(kStrDuplicateUser2), {userName}), this);
  // Fixed control ids let code outside the class find these labels; the tests look up 1044 to read
  // the text.
  platform::setControlId(first, 1044);
  platform::setControlId(second, 1043);
  layout->addWidget(first);
  layout->addWidget(second);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(makeButton(VexlinkString(kStrOk), platform::IDOK, true));
  layout->addLayout(row);
}

CRelayPromptDlg::CRelayPromptDlg(const QString& primaryName, QWidget* parent)
    : CManagerDlg(kTemplateId, parent) {
  setWindowTitle(VexlinkString(kStrNetworkVexlinkCaption));
  auto* layout = new QVBoxLayout(this);
  auto* text = wrappedLabel(platform::FormatString(VexlinkString(kStrRelayPromptText), {primaryName}), this);
  platform::setControlId(text, 11054);
  layout->addWidget(text);
  layout->addWidget(wrappedLabel(VexlinkString(kStrRelayPromptFixed), this));
  auto* row = new QHBoxLayout;
  row->addStretch();
  // The ids 110, 111 and IDCANCEL become the dialog's result through OnButton, so callers depend
  // on these values.
  row->addWidget(
      makeButton(platform::FormatString(VexlinkString(kStrRelayPromptButton), {primaryName}), 110, true));
  row->addWidget(makeButton(VexlinkString(kStrLocalVexlink), 111));
  row->addWidget(makeButton(VexlinkString(kStrCancel), platform::IDCANCEL));
  layout->addLayout(row);
}

void CRelayPromptDlg::OnButton(int id) { EndDialog(id); }

CPasswordQuestionDlg::CPasswordQuestionDlg(const QString& userName, const QByteArray& stored, QWidget* parent)
    : CManagerDlg(0, parent), stored_(stored) {
  setWindowTitle(VexlinkString(kStrConfirmPasswordCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      wrappedLabel(platform::FormatString(VexlinkString(kStrConfirmPasswordPrompt), {userName}), this));
  edit_ = new QLineEdit(this);
  edit_->setEchoMode(QLineEdit::Password);
  edit_->setMaxLength(31);
  layout->addWidget(edit_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(makeButton(VexlinkString(kStrOk), platform::IDOK, true));
  row->addWidget(makeButton(VexlinkString(kStrCancel), platform::IDCANCEL));
  layout->addLayout(row);
}

// Only a matching password closes the dialog with IDOK. The typed text is lowered before the
// comparison, so "RIGHT" matches a password stored from "right"; a stored password scrambled from
// text with capitals would not match.
void CPasswordQuestionDlg::OnOK() {
  if (password::scrambledEquals(stored_, edit_->text().toLower())) {
    EndDialog(platform::IDOK);
    return;
  }
  platform::MessageBox(this, VexlinkString(kStrWrongPassword), VexlinkString(kStrAppName),
                       platform::MB_OK | platform::MB_ICONSTOP);
  // The rejected text stays but is selected, so the next key typed replaces it.
  edit_->selectAll();
  edit_->setFocus();
}

}  // namespace vexlink::ui
