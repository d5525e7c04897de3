#pragma once
// The Show Options dialog (template 18014): the list's sort order, the distance unit of
// distance expenses and whether the currency column is shown.
#include "deskcore/ui/basedialog.h"
#include "expbook/expbook_export.h"

class QCheckBox;
class QComboBox;

class EXPBOOK_EXPORT CShowOptionsDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 18014;
  static constexpr int kSortComboId = 18147;
  static constexpr int kDistanceComboId = 18214;
  static constexpr int kShowCurrencyId = 18215;

  explicit CShowOptionsDlg(QWidget* parent);
  ~CShowOptionsDlg() override;

  // 1 chooses Type, any other value Date.
  void SetSortBy(int listBy) { m_nSortBy = listBy == 1 ? 1 : 0; }
  // After OK: 1 for Type, else 0.
  int GetSortBy() const { return m_nSortBy == 1 ? 1 : 0; }
  // After OK: 0 miles, 1 kilometres.
  int GetDistanceUnit() const { return m_nDistance == m_nMilesIndex ? 0 : 1; }

  int m_bShowCurrency = 0;
  // On entry the distance unit (0 miles, 1 kilometres); from opening on, the index of
  // the distance combo.
  int m_nDistance = 0;
  int m_nMilesIndex = 1;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  QComboBox* m_sort;
  QComboBox* m_distance;
  QCheckBox* m_showCurrency;
  int m_nSortBy = 0;
};
