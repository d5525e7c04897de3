/*
 * Makes wrapping labels and completes a dialog around fields that the caller has already laid out.
 */
#include "dialoglayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "texts.h"

namespace filelinker::wizard {

QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

void placeBesideButtons(CBaseDialog* dialog, QLayout* fields) {
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(dialog->makeButton(text(kTextOk), platform::IDOK, true));
  buttons->addWidget(dialog->makeButton(text(kTextCancel), platform::IDCANCEL));
  buttons->addWidget(dialog->makeButton(text(kTextHelp), IDHELP));
  buttons->addStretch();
  // Installs itself as the dialog's layout, so the dialog must not have one yet. The stretch of 1
  // gives extra width to the fields.
  auto* layout = new QHBoxLayout(dialog);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
}

}  // namespace filelinker::wizard
