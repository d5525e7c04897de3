#pragma once
// The expense page of the Print dialog: what to print (the category shown or the
// selection), the notes, summary or details or both, the conversion and its target.
#include <QWidget>

#include "expbook/printoptions.h"

class QCheckBox;
class QRadioButton;
class COrvoComboBox;
class QGroupBox;

class CExpensePrintOptionsPage : public QWidget {
 public:
  static constexpr int kViewedId = 1056;
  static constexpr int kSelectionId = 1057;
  static constexpr int kGroupId = 18055;
  static constexpr int kNotesId = 18057;
  static constexpr int kSummaryId = 9128;
  static constexpr int kDetailsId = 9130;
  static constexpr int kBothId = 9132;
  static constexpr int kConvertId = 9134;
  static constexpr int kCurrencyId = 9136;

  explicit CExpensePrintOptionsPage(ExpensePrintOptions* options, QWidget* parent = nullptr);
  // The dialog was accepted: the choices go into the options record.
  void Accept();

 private:
  void modeChosen();

  ExpensePrintOptions* m_pOptions;
  QRadioButton* m_viewed;
  QRadioButton* m_selection;
  QCheckBox* m_notes;
  QRadioButton* m_summary;
  QRadioButton* m_details;
  QRadioButton* m_both;
  QCheckBox* m_convert;
  COrvoComboBox* m_currency;
};
