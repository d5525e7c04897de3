#pragma once
// The registration record: the wizard's three field lists, the validation rules
// (constraints) and their messages, and how answers are collected from a page, put back
// into it and written as text. Fields and field lists themselves are plain data
// (regwizard/data/fieldlist.h), shared with the data file and the reminder scheduler.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <vector>

#include <regwizard/data/fieldlist.h>
#include <regwizard/enginecore/strings.h>

#include "regwizard/engine/regwizard_engine_export.h"

class QIODevice;

namespace regwizard::engine {

using data::Field;
using data::FieldList;
using data::LStr255;

class ScriptReader;
class WzWind;
struct WizardContext;

// The wizard's three lists.
struct RecordLists {
  FieldList userFields;    // the record that is sent: answers, SETFIELD values, identifier
  FieldList pageValues;    // what is put back into the controls when a page is shown
  FieldList headerFields;  // product and maker information, command-line pairs
};

// The validation messages (table "CNST").
namespace constraintText {
inline constexpr char kTag[] = "CNST";
inline constexpr WizardText kMustBeFilled{kTag, 1, "The selected field must be filled in"};
inline constexpr WizardText kRequired{kTag, 2, "Required"};
inline constexpr WizardText kMinimumLength{kTag, 3, "Minimum Length"};
inline constexpr WizardText kTooShort{kTag, 4, "The selected field must have a length of at least %ld"};
inline constexpr WizardText kMaximumLength{kTag, 5, "Maximum Length"};
inline constexpr WizardText kTooLong{kTag, 6, "The selected field can only hold %ld characters"};
inline constexpr WizardText kSelectFromList{kTag, 7, "A selection must be made from the %s list"};
inline constexpr WizardText kSelectFromPopup{kTag, 7, "A selection must be made from the %s popup menu"};
inline constexpr WizardText kEmailRequired{kTag, 8, "A valid E-Mail address is required"};
inline constexpr WizardText kNumberRequired{kTag, 9, "The selected field must contain a number"};
}  // namespace constraintText

// Puts a number or a text in place of the "%ld" or "%s" of a message.
REGWIZARD_ENGINE_EXPORT QString formatText(QString pattern, long number);
REGWIZARD_ENGINE_EXPORT QString formatText(QString pattern, const QString& text);

// Shows a validation message: no owner, OK, on top of other windows.
REGWIZARD_ENGINE_EXPORT void showValidationMessage(const QString& text, const QString& caption);

class REGWIZARD_ENGINE_EXPORT Constraint {
 public:
  static constexpr uint32_t kRequired = 0x1;
  static constexpr uint32_t kEmail = 0x8;
  static constexpr uint32_t kDigits = 0x10;
  static constexpr int kDefaultMaximum = 32767;

  Constraint(QByteArray name, uint32_t flags, int minimum, int maximum);
  // CONSTRAINT: name word, flags, minimum, maximum.
  static std::unique_ptr<Constraint> read(ScriptReader& reader);

  const QByteArray& name() const { return name_; }
  uint32_t flags() const { return flags_; }
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }

  // True when the value passes; otherwise the rule's message box has been shown.
  bool check(QByteArrayView value, const StringTableMgr& texts) const;

 private:
  QByteArray name_;
  uint32_t flags_;
  int minimum_;
  int maximum_;
};

// The program's constraints in definition order; controls only point to them.
class REGWIZARD_ENGINE_EXPORT ConstraintRegistry {
 public:
  Constraint& add(std::unique_ptr<Constraint> constraint);
  // The first constraint of that name, or null.
  Constraint* find(QByteArrayView name) const;
  void clear() { constraints_.clear(); }
  int count() const { return static_cast<int>(constraints_.size()); }

 private:
  std::vector<std::unique_ptr<Constraint>> constraints_;
};

// Collects the answers of a page: every window under it (depth first, not below a
// window with flag 0x100) whose name does not begin with "-" gives its value. When
// checking, the first window that fails its validation gets the focus with its text
// selected and nothing is stored (false). Otherwise the pairs are merged into the user
// fields, and the user fields into the page values.
REGWIZARD_ENGINE_EXPORT bool collect(WzWind& page, bool check, RecordLists& lists,
                                     const WizardContext& context);

// Puts the list's values into the page's controls. On the page's first showing a
// control with flag 0x200, or with 0x8000 when the data file check did not pass, keeps
// its value; a control whose parent has flag 0x100 is filled with its group.
REGWIZARD_ENGINE_EXPORT void fill(WzWind& page, const FieldList& list, bool firstShowing,
                                  bool dataFileCheckPassed);

// One line per field, "tag:value" and the terminator (a carriage return is followed by
// a line feed). leaveOutInternal drops fields whose tag begins with ";", "_" or a
// lower-case letter.
REGWIZARD_ENGINE_EXPORT void writeRecordText(QIODevice& out, char terminator, bool leaveOutInternal,
                                             const FieldList& list);

}  // namespace regwizard::engine
