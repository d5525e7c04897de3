/*
 * Builds three small dialogs: a warning that can lead to the log, the question before exit, and
 * the about box. Each constructor creates the widgets and their layout, while sizing is left to
 * OnInitDialog. The person's choice comes back as the dialog's result id, and the exit dialog's
 * check box is read separately through DontAskAgain.
 */
#include "vexlink/ui/smalldlgs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "deskcore/ui/bitmaps.h"
#include "platform/messagebox.h"
#include "uistrings.h"
#include "windowlook.h"

#ifndef VEXLINK_VERSION
#error "VEXLINK_VERSION comes from the build"
#endif

namespace vexlink::ui {

namespace {

QLabel* textLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // Without this a label guesses the format, and a text that looks like markup would be rendered
  // instead of shown as written.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* iconLabel(QStyle::StandardPixmap icon, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(parent->style()->standardIcon(icon).pixmap(32, 32));
  label->setAlignment(Qt::AlignTop);
  return label;
}

// A row of buttons on the right.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  return row;
}

}  // namespace

CProblemDlg::CProblemDlg(uint32_t templateId, QWidget* parent) : CManagerDlg(templateId, parent) {
  setWindowTitle(UiString(kUiProblemCaption));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(iconLabel(QStyle::SP_MessageBoxWarning, this));
  // Template 20034 selects the text about messages; any other id gets the one about an
  // interruption.
  QLabel* text = textLabel(UiString(templateId == 20034 ? kUiProblemMessages : kUiProblemInterrupted), this);
  // A wrapping label can shrink to a tall, narrow column; the minimum keeps the lines long when
  // adjustSize works out the height.
  text->setMinimumWidth(300);
  top->addWidget(text, 1);
  layout->addLayout(top);
  layout->addLayout(buttonRow({makeButton(UiString(kUiOk), platform::IDOK, true),
                               makeButton(UiString(kUiViewLogButton), kViewLogResult)}));
}

void CProblemDlg::OnInitDialog() {
  CManagerDlg::OnInitDialog();
  // The size has to be final first, because centreOnScreen places the window by its current frame.
  adjustSize();
  centreOnScreen(this);
}

// The button's id doubles as the dialog's result, which lets the caller tell a wish to see the log
// from a plain OK.
void CProblemDlg::OnButton(int id) {
  if (id == kViewLogResult) EndDialog(kViewLogResult);
}

CExitDlg::CExitDlg(QWidget* parent) : platform::Dialog(parent, kTemplateId) {
  setWindowTitle(UiString(kUiExitCaption));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(iconLabel(QStyle::SP_MessageBoxQuestion, this));
  QLabel* text = textLabel(UiString(kUiExitText), this);
  text->setMinimumWidth(320);
  top->addWidget(text, 1);
  layout->addLayout(top);
  m_check = new QCheckBox(UiString(kUiDontAskAgain), this);
  platform::setControlId(m_check, kDontAskId);
  layout->addWidget(m_check);
  layout->addLayout(buttonRow(
      {makeButton(UiString(kUiYes), platform::IDOK, true), makeButton(UiString(kUiNo), platform::IDCANCEL)}));
}

// Reads the box itself, whichever button ended the dialog. The box is a child of the dialog, so
// ask before the dialog object is destroyed.
bool CExitDlg::DontAskAgain() const { return m_check->isChecked(); }

void CExitDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  adjustSize();
  centreOnScreen(this);
}

CAboutDlg::CAboutDlg(QWidget* parent) : platform::Dialog(parent, kTemplateId) {
  setWindowTitle(UiString(kUiAboutCaption));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  // Scaled to the 32 by 32 that iconLabel uses; the proportions of a bitmap that is not square are
  // not kept.
  icon->setPixmap(LoadResourceBitmap(kVexlinkModule, 10021).scaled(32, 32));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  auto* texts = new QVBoxLayout;
  QLabel* name =
      textLabel(platform::FormatString(UiString(kUiAboutName), {QStringLiteral(VEXLINK_VERSION)}), this);
  // The ids are how OnInitDialog finds the two labels again to set their fonts.
  platform::setControlId(name, kNameId);
  QLabel* notice = textLabel(UiString(kUiAboutNotice), this);
  platform::setControlId(notice, kNoticeId);
  texts->addWidget(name);
  texts->addWidget(notice);
  top->addLayout(texts, 1);
  layout->addLayout(top);
  layout->addLayout(buttonRow({makeButton(UiString(kUiOk), platform::IDOK, true)}));
}

void CAboutDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  item<QLabel>(kNoticeId)->setFont(managerFont());
  // The name in bold, in the dialog's own face and height.
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  item<QLabel>(kNameId)->setFont(bold);
  // Comes after the fonts, since the bold name needs more room than the regular face.
  adjustSize();
}

}  // namespace vexlink::ui
