/*
 * Implements the drop-down list of a page, optionally with an editable text. The constructor sets
 * flags and size and fills in the list; later a choice by the user stores its index and is
 * reported through notify. Validation compares the shown text with the placeholder that fill
 * remembered.
 */
#include "regwizard/wizard/combo.h"

#include <QLineEdit>
#include <algorithm>

#include <regwizard/engine/context.h>
#include <regwizard/engine/fields.h>
#include <regwizard/enginecore/strings.h>

#include "bytes.h"

namespace regwizard::wizard {

WzCombo::WzCombo(QWidget* parent, const engine::StatementArguments& arguments, uint32_t defaultFlags,
                 const engine::WzStringList* list)
    : QComboBox(parent), WzControl(this) {
  setName(arguments.name);
  setFlags(arguments.flags | defaultFlags);
  setCommandNumber(static_cast<int>(arguments.command));
  // Needs the merged flags, so a default flag alone can make the box editable; fill depends on
  // them too.
  setEditable(flags() & engine::flag::kFirstChecked);
  setInsertPolicy(QComboBox::NoInsert);
  // The script's height is the box and its dropped-down list together.
  const int boxHeight = sizeHint().height();
  setWindowRect(QRect(arguments.rect.topLeft(), QSize(arguments.rect.width(), boxHeight)));
  // The rows are what is left below the box: height 120 with a box of 24 and lines of 16 gives 96
  // / 16 = 6. The outer limit keeps one row when the script's height is too small, the inner one
  // prevents a division by zero.
  setMaxVisibleItems(
      std::max(1, (arguments.rect.height() - boxHeight) / std::max(1, fontMetrics().height())));
  if (list) fill(*list);
  // Qt sends activated only for a choice by the user, so fill, setValue and setState do not
  // notify. The index counts from 0.
  QObject::connect(this, &QComboBox::activated, this, [this](int index) {
    storeState(index);
    notify(engine::command::kEntryChosen, index);
  });
}

void WzCombo::fill(const engine::WzStringList& list) {
  clear();
  setListName(list.name());
  for (int i = 0; i < list.count(); ++i) addItem(toText(list.entry(i)));
  setCurrentIndex(count() > 0 ? 0 : -1);
  storeState(0);
  // Without kCaptionValue the first entry is a prompt, not an answer, and validate rejects it.
  if (!(flags() & engine::flag::kCaptionValue)) placeholder_ = list.entry(0);
}

QByteArray WzCombo::windowText() const { return toBytes(currentText()); }

void WzCombo::setValue(QByteArrayView value) {
  // The match ignores case, so "france" selects "France". Unknown text is taken over only by an
  // editable box; otherwise the selection stays.
  const int found = findText(toText(value), Qt::MatchFixedString);
  if (found >= 0)
    setCurrentIndex(found);
  else if (isEditable())
    setEditText(toText(value));
}

void WzCombo::setState(int n) {
  if (count() == 0) return;
  // Out-of-range numbers go to the nearest entry: with 5 entries, 9 selects index 4 and -1 selects
  // 0.
  setCurrentIndex(std::clamp(n, 0, count() - 1));
  storeState(currentIndex());
}

bool WzCombo::validate(const engine::WizardContext& context) {
  const engine::Constraint* rule = constraint();
  if (!rule || !(rule->flags() & engine::Constraint::kRequired)) return true;
  const QByteArray text = windowText();
  // Empty text always fails a required field, which matters for an editable box.
  if (!text.isEmpty() && (flags() & engine::flag::kCaptionValue || text != placeholder_)) return true;
  engine::showValidationMessage(
      engine::formatText(context.text(engine::constraintText::kSelectFromList), toText(listName())),
      context.text(engine::constraintText::kRequired));
  return false;
}

}  // namespace regwizard::wizard
