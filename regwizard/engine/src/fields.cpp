/*
 * Checks field values against script-defined constraints and moves them between a page's windows
 * and the record lists. collect walks the page's window tree, validating on request, and merges
 * the values into the lists; fill goes the other way and puts a list's values back into the
 * windows of the same name. writeRecordText writes a list out as lines of text. The role of a name
 * decides what takes part: decoration names are neither collected nor filled.
 */
#include "regwizard/engine/fields.h"

#include <platform/messagebox.h>
#include <QIODevice>
#include <algorithm>

#include <regwizard/enginecore/script.h>

#include "regwizard/engine/context.h"
#include "regwizard/engine/wzwind.h"

namespace regwizard::engine {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

QString formatText(QString pattern, long number) {
  return pattern.replace(QLatin1String("%ld"), QString::number(number));
}

QString formatText(QString pattern, const QString& text) {
  return pattern.replace(QLatin1String("%s"), text);
}

void showValidationMessage(const QString& text, const QString& caption) {
  platform::MessageBox(nullptr, text, caption, platform::MB_OK | platform::MB_TOPMOST);
}

// A maximum of 0 or less selects kDefaultMaximum; a minimum of 0 or less switches the minimum
// check off.
Constraint::Constraint(QByteArray name, uint32_t flags, int minimum, int maximum)
    : name_(std::move(name)),
      flags_(flags),
      minimum_(minimum),
      maximum_(maximum > 0 ? maximum : kDefaultMaximum) {}

std::unique_ptr<Constraint> Constraint::read(ScriptReader& reader) {
  // Each item is read into its own variable because the order in which function arguments are
  // evaluated is not fixed, while the script's order is.
  QByteArray name = reader.word();
  const auto flags = static_cast<uint32_t>(reader.number());
  const auto minimum = static_cast<int>(reader.number());
  const auto maximum = static_cast<int>(reader.number());
  return std::make_unique<Constraint>(std::move(name), flags, minimum, maximum);
}

bool Constraint::check(QByteArrayView value, const StringTableMgr& texts) const {
  using namespace constraintText;
  const qsizetype n = value.size();
  auto fails = [&](const QString& text, const WizardText& caption) {
    showValidationMessage(text, lookupText(texts, caption));
    return false;
  };
  if ((flags_ & kRequired) && n == 0)
    return fails(lookupText(texts, kMustBeFilled), constraintText::kRequired);
  // Applies to an empty value too, even without kRequired: with a minimum of 3, both "" and "ab"
  // fail.
  if (minimum_ > 0 && n < minimum_)
    return fails(formatText(lookupText(texts, kTooShort), minimum_), kMinimumLength);
  if (n > maximum_) return fails(formatText(lookupText(texts, kTooLong), maximum_), kMaximumLength);
  // The two form tests let an empty value pass; refusing it is left to kRequired and the minimum.
  if ((flags_ & kEmail) && n > 0) {
    const bool blank = std::any_of(value.begin(), value.end(), isSpace);
    if (!value.contains('@') || !value.contains('.') || blank)
      return fails(lookupText(texts, kEmailRequired), constraintText::kRequired);
  }
  if ((flags_ & kDigits) && n > 0) {
    const bool digits = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return fails(lookupText(texts, kNumberRequired), constraintText::kRequired);
  }
  return true;
}

// The vector holds pointers, so the returned reference stays good as more constraints are added.
Constraint& ConstraintRegistry::add(std::unique_ptr<Constraint> constraint) {
  constraints_.push_back(std::move(constraint));
  return *constraints_.back();
}

Constraint* ConstraintRegistry::find(QByteArrayView name) const {
  for (const auto& constraint : constraints_)
    if (constraint->name() == name) return constraint.get();
  return nullptr;
}

namespace {

// Depth first; false at the first window that fails its check.
bool collectInto(WzWind& window, bool check, FieldList& pairs, const WizardContext& context) {
  // A window is checked before its children. The first failure gets the focus and the selection
  // and ends the walk, so the user sees one message at a time.
  if (check && !window.validate(context)) {
    window.selectText(0, -1);
    return false;
  }
  if (nameRole(window.name()) != NameRole::Decoration)
    pairs.set(window.name(), window.value().left(LStr255::kMaxLength));
  // Such a window speaks for its whole subtree: the children are neither checked nor collected.
  if (window.flags() & flag::kOneField) return true;
  for (WzWind* child : window.childWindows())
    if (!collectInto(*child, check, pairs, context)) return false;
  return true;
}

}  // namespace

bool collect(WzWind& page, bool check, RecordLists& lists, const WizardContext& context) {
  // Pairs gather here first, so a failed check leaves both record lists untouched.
  FieldList pairs;
  if (!collectInto(page, check, pairs, context)) return false;
  lists.userFields.merge(pairs);
  lists.pageValues.merge(lists.userFields);
  return true;
}

void fill(WzWind& page, const FieldList& list, bool firstShowing, bool dataFileCheckPassed) {
  for (const Field& field : list) {
    if (nameRole(field.tag()) == NameRole::Decoration) continue;
    WzWind* control = page.findByName(field.tag());
    if (!control) continue;
    const uint32_t flags = control->flags();
    if (firstShowing &&
        ((flags & flag::kNoFirstFill) || ((flags & flag::kNoFirstFillUnlessChecked) && !dataFileCheckPassed)))
      continue;
    const WzWind* parent = control->parentWindow();
    // Mirrors the stop in collectInto: a child of a one-field window is not filled on its own, as
    // its value was not collected on its own.
    if (parent && (parent->flags() & flag::kOneField)) continue;
    control->setValue(field.value());
  }
}

void writeRecordText(QIODevice& out, char terminator, bool leaveOutInternal, const FieldList& list) {
  QByteArray text;
  for (const Field& field : list) {
    if (leaveOutInternal && nameRole(field.tag()) == NameRole::Internal) continue;
    field.appendLine(text, terminator);
    if (terminator == '\r') text.append('\n');
  }
  out.write(text);
}

}  // namespace regwizard::engine
