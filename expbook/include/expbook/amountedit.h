#pragma once
// The amount field (the details pane's amount, the conversion rate) and the attendees
// editor. The amount field takes digits and one decimal separator of the user's currency
// format; a paste keeps the leading run of digits and separators of the clipboard's text
// and puts it in place of the selection, leaving the clipboard as it was.
#include <QString>

#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/orvoedit.h"
#include "expbook/expbook_export.h"

class EXPBOOK_EXPORT CAmountEdit : public COrvoEdit {
  Q_OBJECT
 public:
  explicit CAmountEdit(QWidget* parent = nullptr);
  ~CAmountEdit() override;

  // The first character of the user's currency decimal separator.
  static QChar DecimalSeparator();
  void Paste() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void pasteText(const QString& text);
};

namespace expbook {

// The stored amount ("." as decimal point) as the amount field shows it: with the user's
// decimal separator, nothing else added.
EXPBOOK_EXPORT QString AmountForEdit(const QString& stored);
// The amount field's text for storage: its digits and its first separator read, then
// formatted for the currency's decimals with "." as decimal point, at most 7 characters.
EXPBOOK_EXPORT QString AmountFromEdit(const QString& text, unsigned langId);

}  // namespace expbook

// The Note Editor for the attendees of an expense, headed with the given text.
class EXPBOOK_EXPORT CAttendeesEditDlg : public CNoteEditDlg {
 public:
  CAttendeesEditDlg(const QString& heading, QWidget* parent);
};
