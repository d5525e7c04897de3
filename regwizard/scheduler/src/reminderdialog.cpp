/*
 * Builds a reminder's modal window from one language's text table and reports the answer through
 * the DoModal result. The constructor gives the controls the ids by which OnInitDialog and OnOK
 * look them up again, so an id changed in one place must change in the others. An answer that
 * reaches OnOK also leaves the hidden field's words in extraWords_, which the scheduler reads
 * after the dialog has ended.
 */
#include "regwizard/scheduler/reminderdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "schedulertexts.h"

namespace regwizard::scheduler {

int reminderTemplateId(QByteArrayView languageCode) { return reminderTexts(languageCode).templateId; }

ReminderDialog::ReminderDialog(QByteArrayView languageCode, const QString& productName)
    : Dialog(nullptr, static_cast<uint32_t>(reminderTemplateId(languageCode))) {
  const ReminderTexts& texts = reminderTexts(languageCode);
  setWindowTitle(QString::fromUtf8(texts.title));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);

  auto* name = new QLabel(productName, this);
  platform::setControlId(name, kProductName);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  layout->addWidget(name);
  const std::pair<int, const char*> paragraphs[] = {{kMessage, texts.message}, {kPrompt, texts.prompt}};
  for (const auto& [id, text] : paragraphs) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setWordWrap(true);
    label->setMinimumWidth(380);
    platform::setControlId(label, id);
    layout->addWidget(label);
  }
  auto* extra = new QLineEdit(QString::fromUtf8(texts.extraText), this);
  platform::setControlId(extra, kExtraText);
  extra->hide();

  layout->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(makeButton(QString::fromUtf8(texts.registerNow), kRegisterNow, true));
  buttons->addWidget(makeButton(QString::fromUtf8(texts.remind), kRemind));
  buttons->addWidget(makeButton(QString::fromUtf8(texts.never), kNever));
  layout->addLayout(buttons);
  // The window follows the layout's size hint, so longer translations make it grow and the user
  // cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlag(Qt::WindowStaysOnTopHint);
}

void ReminderDialog::OnInitDialog() {
  // The message is set apart in blue, a size larger than the dialog's text.
  for (int id : {kMessage, kPrompt}) {
    QWidget* label = GetDlgItem(id);
    if (!label) continue;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(10);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
  }
  Dialog::OnInitDialog();
}

void ReminderDialog::OnOK() {
  // Dropping empty parts keeps the leading space of " /language=DE" from becoming an empty
  // argument; the result is the single word "/language=DE".
  if (auto* extra = item<QLineEdit>(kExtraText))
    extraWords_ = extra->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  Dialog::OnOK();
}

void ReminderDialog::OnButton(int id) {
  // Ends with its own id without passing through OnOK, so extraWords_ is not filled for this
  // answer.
  if (id == kNever) {
    EndDialog(kNever);
    return;
  }
  Dialog::OnButton(id);
}

}  // namespace regwizard::scheduler
