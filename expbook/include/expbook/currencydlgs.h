#pragma once
// The two currency dialogs: Custom Currencies (template 18700), where the person names
// the four custom currencies of the expense table and chooses the default currency, and
// Conversion Rate (template 18701), which asks how two currencies convert when a report
// turns every amount into one currency.
#include <QString>

#include "deskcore/ui/basedialog.h"
#include "expbook/expbook_export.h"

class CAmountEdit;
class CExpenseDoc;
class COrvoComboBox;
class COrvoEdit;
class QLabel;

class EXPBOOK_EXPORT CCustomCurrenciesDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 18700;
  static constexpr int kDefaultComboId = 9137;
  static constexpr int kCountryEditFirst = 18710;  // .. 18713
  static constexpr int kSymbolEditFirst = 18680;   // .. 18683
  static constexpr int kCountryLimit = 15;
  static constexpr int kSymbolLimit = 3;

  CCustomCurrenciesDlg(CExpenseDoc* doc, QWidget* parent = nullptr);
  ~CCustomCurrenciesDlg() override;

  // Before the dialog shows: the texts of custom currency i (0..3).
  void SetCustomTexts(int i, const QString& country, const QString& symbol);
  // After OK: what the person left in the edits of custom currency i.
  QString GetCustomCountry(int i) const;
  QString GetCustomSymbol(int i) const;
  // The currency index selected as the default.
  int DefaultCurrency() const { return m_nDefaultCurrency; }

  // The default currency combo, with or without the countries (those without a country
  // are then left out).
  void FillCombo(bool withCountries);

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void editLeft(COrvoEdit* edit);

  CExpenseDoc* m_pDoc;
  COrvoComboBox* m_combo;
  int m_nDefaultCurrency = 0;
  QString m_strCountry[4];
  QString m_strSymbol[4];
  COrvoEdit* m_country[4];
  COrvoEdit* m_symbol[4];
};

class EXPBOOK_EXPORT CConversionRateDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 18701;
  static constexpr int kPromptId = 9142;
  static constexpr int kUnitComboId = 18058;
  static constexpr int kRateEditId = 18059;
  static constexpr int kUnitSymbolId = 9137;
  static constexpr int kEqualsId = 9138;
  static constexpr int kRateLimit = 10;

  // Currency indexes of the table (0..N+3, or 254 for the distance unit).
  CConversionRateDlg(CExpenseDoc* doc, int currencyA, int currencyB, QWidget* parent = nullptr);
  ~CConversionRateDlg() override;

  // In: the rate with "." as decimal point, a leading "-" asking for direction 1. Out
  // (after OK): the rate typed, "." as decimal point, without sign.
  QString m_strRate;
  // Out: 0 when 1.00 of B equals the rate in A, 1 when 1.00 of A equals the rate in B.
  int m_nDirection = 0;

  QString Prompt() const { return m_strPrompt; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void showUnitSymbol();

  CExpenseDoc* m_pDoc;
  int m_nCurrencyB;
  int m_nCurrencyA;
  COrvoComboBox* m_unit;
  CAmountEdit* m_rate;
  QLabel* m_prompt;
  QLabel* m_unitSymbol;
  QString m_strPrompt;
  QString m_strSymbolA, m_strSymbolB;
};
