// The expense view's categories (the list's filter, the expense's own category and the
// category dialog), its currency combo, the Show Options and the view settings stored in
// the expense table.
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>

#include "deskcore/ui/catdlgs.h"
#include "deskcore/ui/categorycombo.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/orvoedit.h"
#include "expbook/currencydlgs.h"
#include "expbook/expensedoc.h"
#include "expbook/expenseview.h"
#include "expbook/showoptionsdlg.h"
#include "expbook/strings.h"
#include "platform/resources.h"
#include "rectables/category.h"
#include "rectables/expense.h"
#include "waitcursor.h"

namespace {

// Id 0 is accepted without a lookup, even with no manager. Another id needs a manager that both
// reports success and hands back a category.
bool categoryExists(rectables::CCategoryMgr* manager, int id) {
  rectables::CCategory* found = nullptr;
  return id == 0 || (manager && manager->FindID(id, found) == rectables::CatOK && found);
}

}  // namespace

// The list holds the shown category and the view keeps no copy, so changing m_nCategory changes
// the answer here at once.
int CExpenseView::GetCategory() const { return m_list->m_nCategory; }

void CExpenseView::refillCategoryCombos() {
  CExpenseDoc* doc = GetDocument();
  rectables::CCategoryMgr* manager = doc ? doc->GetCategoryMgr() : nullptr;
  m_showCategory->SetCategoryManager(manager, 3);
  m_detailsCategory->SetCategoryManager(manager, 2);
}

// Without a document, manager or table the result goes back as constructed and no dialog appears.
// The combos are refilled even after Cancel, so callers select their categories again. They must
// look at shown before they use the other fields.
CExpenseView::CategoryDialogResult CExpenseView::RunCategoryDialog() {
  CategoryDialogResult result;
  CExpenseDoc* doc = GetDocument();
  if (!doc || !doc->GetCategoryMgr() || !doc->GetExpenseTable()) return result;
  platform::ResourceScope scope(&expbook::Resources());
  CCatMgmtDlg dialog(doc->GetCategoryMgr(), doc->GetExpenseTable(), expbook::String(IDS_EXP_SHORT_NAME),
                     this);
  result.shown = dialog.DoModal() == platform::IDOK;
  result.selected = dialog.GetSelectedCatID();
  result.deleted = dialog.m_bDeleted != 0;
  result.renamed = dialog.m_bRenamed != 0;
  refillCategoryCombos();
  return result;
}

void CExpenseView::OnCategoryChange() {
  // Tells OnShowCategoryDropDown that an entry was chosen, so that closing the list doesn't put
  // the old category back.
  m_bComboGuard = true;
  const int current = GetCategory();
  int target = m_showCategory->GetSelID();
  bool renamed = false;
  // The edit entry is a command and not a category, so it must be replaced by a real one. The
  // dialog's selection comes first, then the current category if nothing was deleted and the combo
  // still has it, and last All.
  if (target == CCategoryCombo::kEditCategories) {
    const CategoryDialogResult result = RunCategoryDialog();
    if (!result.shown) {
      target = current;
    } else {
      m_bDeletedCategory = result.deleted;
      renamed = result.renamed;
      if (result.selected != CCatMgmtDlg::kNoCategory)
        target = result.selected;
      else if (!result.deleted && m_showCategory->FindCategoryIndex(current) >= 0)
        target = current;
      else
        target = CCategoryCombo::kAll;
    }
  }
  m_showCategory->SelCatID(target);
  // A deletion or renaming needs the full change even if the id stays the same. OnEditCategories
  // sets the deletion flag before it calls this method.
  if (m_bDeletedCategory || target != current || renamed) {
    m_list->m_nCategory = target;
    m_list->RefillList(GetDocument(), true);
    if (m_list->GetCount() > 0) {
      m_list->SetSel(0, true);
      m_list->SetCaretIndex(0);
    }
    // The old row number belonged to the previous contents of the list, so it is forgotten before
    // SyncCurrentRow runs.
    m_nCurrentRow = -1;
  } else {
    m_list->RefillList(GetDocument(), true);
  }
  ClearDetails();
  SyncCurrentRow();
  // Used up here, otherwise the next ordinary change would count as a deletion.
  m_bDeletedCategory = false;
  LeaveDetailsMode();
  m_list->setFocus();
  m_bDirty = false;
  if (m_list->GetCount() > 0 && m_nCurrentRow >= 0)
    FillDetails(m_nCurrentRow);
  else
    ClearDetails();
  m_list->viewport()->repaint();
}

void CExpenseView::OnDetailsCategoryChange() {
  m_bComboGuard = true;
  const int selected = m_detailsCategory->GetSelID();
  if (selected != CCategoryCombo::kEditCategories) {
    // An ordinary choice is just remembered; this handler doesn't write it to the record.
    m_nDetailsCategory = selected;
    return;
  }
  const CategoryDialogResult result = RunCategoryDialog();
  if (!result.shown) {
    m_detailsCategory->SelCatID(m_nDetailsCategory);
    return;
  }
  // The category shown in the list may have gone, and then the whole view returns to All. The
  // combo is set before OnCategoryChange because that method reads its target from it.
  if (m_showCategory->FindCategoryIndex(GetCategory()) < 0 || (result.deleted && GetCategory() == 16)) {
    m_showCategory->SelCatID(CCategoryCombo::kAll);
    m_detailsCategory->SelCatID(0);
    m_nDetailsCategory = 0;
    OnCategoryChange();
    return;
  }
  // If the dialog selected nothing, the details take category 0. Both combos were refilled by
  // RunCategoryDialog and are given their categories again.
  m_nDetailsCategory = result.selected != CCatMgmtDlg::kNoCategory ? result.selected : 0;
  m_showCategory->SelCatID(GetCategory());
  m_detailsCategory->SelCatID(m_nDetailsCategory);
}

// Opening clears the guard and a choice sets it. If it is still clear on closing, the user left
// the list without choosing, and the combo returns to the category the list shows.
void CExpenseView::OnShowCategoryDropDown(bool open) {
  if (open) {
    m_bComboGuard = false;
    return;
  }
  if (m_bComboGuard) return;
  m_bComboGuard = true;
  if (m_showCategory->GetSelID() != GetCategory()) m_showCategory->SelCatID(GetCategory());
}

void CExpenseView::OnDetailsCategoryDropDown(bool open) {
  if (open) {
    m_bComboGuard = false;
    // Remembered as the value to go back to, should the list close without a choice or the
    // category dialog be cancelled.
    m_nDetailsCategory = m_detailsCategory->GetSelID();
    return;
  }
  if (m_bComboGuard) return;
  m_bComboGuard = true;
  if (m_detailsCategory->GetSelID() != m_nDetailsCategory) m_detailsCategory->SelCatID(m_nDetailsCategory);
}

void CExpenseView::OnEditCategories() {
  if (m_bDetailsMode) {
    // If the edited expense can't be saved, the user stays with it and the dialog doesn't open.
    if (m_bDirty && !SaveDetails()) return;
    LeaveDetailsMode();
    m_bDirty = false;
  }
  const int current = GetCategory();
  const CategoryDialogResult result = RunCategoryDialog();
  if (result.shown) {
    // Set before OnCategoryChange, which finds a real category in the combo, doesn't open the
    // dialog again and so can't learn of the deletion itself.
    m_bDeletedCategory = result.deleted;
    int target = CCategoryCombo::kAll;
    if (result.selected != CCatMgmtDlg::kNoCategory)
      target = result.selected;
    else if (!result.deleted && m_showCategory->FindCategoryIndex(current) >= 0)
      target = current;
    m_showCategory->SelCatID(target);
    // A category that was renamed or emptied shows anew even when it stays the one shown.
    m_list->m_nCategory = -1;
    OnCategoryChange();
  }
  LeaveDetailsMode();
  m_list->viewport()->update();
  m_list->setFocus();
}

// ------------------------------------------------------------------ currencies

void CExpenseView::FillCurrencyCombo(bool withCountries) {
  m_currency->clear();
  const rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (!table) return;
  // Only the list that opens (with the countries) is made as wide as its entries; the
  // closed one is filled again before it opens.
  const QFontMetrics metrics(m_currency->font());
  int listWidth = m_currency->width();
  const int scrollBar = withCountries ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  // Custom currencies follow the standard ones, so with 24 standard currencies this runs from 0 to
  // 27. Indexes the table refuses are skipped.
  for (int index = 0; index <= table->GetStandardCurrencyCount() + 3; ++index) {
    rectables::CCurInfo info;
    if (table->GetCurrencyInfo(index, info) != rectables::RT_OK) continue;
    QString text = info.GetSymbolString();
    if (withCountries) {
      if (info.GetCountryString().isEmpty()) continue;
      text += QStringLiteral(" (") + info.GetCountryString() + u')';
    }
    const int row = m_currency->AddString(text);
    if (row < 0) continue;
    // Rows and table indexes drift apart when entries are skipped, so the index is stored with the
    // row and later searches compare that.
    m_currency->setItemData(row, index);
    if (withCountries) listWidth = std::max(listWidth, metrics.horizontalAdvance(text) + scrollBar + 3);
  }
  if (withCountries) m_currency->view()->setMinimumWidth(listWidth);
  // Without a current record or unsaved input there is no currency to show, so the combo is left
  // empty.
  if (m_list->GetRecord(m_nCurrentRow) || m_bDirty) {
    for (int row = 0; row < m_currency->count(); ++row)
      if (m_currency->itemData(row).toInt() == m_nCurrency) m_currency->setCurrentIndex(row);
  } else {
    m_currency->setCurrentIndex(-1);
  }
}

void CExpenseView::OnEditCurrencies() {
  const bool detailsMode = m_bDetailsMode;
  // Pending edits are applied first, because the list is refilled and the current row reset
  // further down.
  if (m_bDetailsMode) ApplyDetails();
  rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  if (table) {
    const int standard = table->GetStandardCurrencyCount();
    CCustomCurrenciesDlg dialog(GetDocument(), this);
    for (int i = 0; i < rectables::kCustomCurrencyCount; ++i) {
      rectables::CCurInfo info;
      table->GetCurrencyInfo(standard + i, info);
      dialog.SetCustomTexts(i, info.GetCountryString(), info.GetSymbolString());
    }
    if (dialog.DoModal() == platform::IDOK) {
      m_currency->clear();
      for (int i = 0; i < rectables::kCustomCurrencyCount; ++i) {
        rectables::CCurInfo info;
        table->GetCurrencyInfo(standard + i, info);
        const rectables::CCurInfo edited(dialog.GetCustomCountry(i), dialog.GetCustomSymbol(i), 1033);
        // An unchanged currency is neither written nor marked dirty.
        if (info == edited) continue;
        table->SetCustomCurrency(i, edited);
        table->SetCustomDirtyFlag(i, 1);
      }
      // Must come after the table was changed: the refilled combo shows whether the current
      // expense's currency still has an entry.
      FillCurrencyCombo(false);
      if (rectables::CExpenseRecord* record = m_list->GetRecord(m_nCurrentRow);
          record && m_currency->currentIndex() < 0) {
        // The expense's currency lost its symbol: it falls back to the default currency.
        m_nCurrency = table->GetDefaultCurrency();
        record->SetCurrency(m_nCurrency);
        for (int row = 0; row < m_currency->count(); ++row)
          if (m_currency->itemData(row).toInt() == m_nCurrency) m_currency->setCurrentIndex(row);
      }
      m_list->RefillList(GetDocument(), true);
      m_list->DeselectAll();
      m_nCurrentRow = -1;
      if (m_list->GetCount() > 0) {
        m_list->SetSel(0, true);
        m_list->SetCaretIndex(0);
        SyncCurrentRow();
      } else {
        ClearDetails();
      }
    }
  }
  // The mode on entry is restored whether the dialog was accepted, cancelled or never opened.
  if (detailsMode)
    EnterDetailsMode();
  else
    LeaveDetailsMode();
}

// ------------------------------------------------------------------ show settings

void CExpenseView::OnShowOptions() {
  if (m_bDetailsMode) {
    if (m_bDirty && !SaveDetails()) return;
    LeaveDetailsMode();
    m_bDirty = false;
  }
  CShowOptionsDlg dialog(this);
  // Handed over as a unit but read back with GetDistanceUnit, since the open dialog turns this
  // member into a row number.
  dialog.m_nDistance = m_list->m_nDistanceUnit;
  dialog.m_bShowCurrency = m_list->m_bShowCurrency;
  dialog.SetSortBy(m_list->m_nListBy);
  if (dialog.DoModal() == platform::IDOK) {
    rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
    // Each setting is applied when it differs, with just the work it needs: the unit a repaint,
    // the currency display new columns, the sort order a refilled list.
    if (dialog.GetDistanceUnit() != m_list->m_nDistanceUnit) {
      m_list->m_nDistanceUnit = dialog.GetDistanceUnit();
      if (table) table->SetDistanceUnit(m_list->m_nDistanceUnit);
      showDistanceUnit();
      m_list->viewport()->update();
    }
    // Compared as yes or no, so two different nonzero values don't count as a change.
    if ((dialog.m_bShowCurrency != 0) != (m_list->m_bShowCurrency != 0)) {
      m_list->m_bShowCurrency = dialog.m_bShowCurrency ? 1 : 0;
      m_list->CalcColumns();
      m_list->viewport()->update();
    }
    if (dialog.GetSortBy() != m_list->m_nListBy) {
      m_list->m_nListBy = dialog.GetSortBy();
      if (GetDocument()) {
        expbook::WaitCursor wait;
        m_list->RefillList(GetDocument(), true);
        m_list->DeselectAll();
        m_nCurrentRow = -1;
        if (m_list->GetCount() > 0)
          SyncCurrentRow();
        else
          ClearDetails();
      }
    }
  }
  m_list->setFocus();
}

// The text is the symbol of a special currency entry in the table, so both callers pass the unit
// to the table first. If the lookup fails, the old text stays.
void CExpenseView::showDistanceUnit() {
  const rectables::CExpenseTable* table = hasTable() ? GetDocument()->GetExpenseTable() : nullptr;
  rectables::CCurInfo info;
  if (table && table->GetCurrencyInfo(rectables::kDistanceCurrency, info) == rectables::RT_OK)
    m_distance->SetWindowText(info.GetSymbolString());
}

// Brings the stored settings into the view when a table is there. Without one, the list keeps its
// own settings and shows All.
void CExpenseView::ApplyTableSettings() {
  m_currency->setVisible(m_bCurrencyControls);
  m_distance->hide();
  m_bTypeIsDistance = false;
  if (!m_bPaymentFilled) refillPayment();
  CExpenseDoc* doc = GetDocument();
  rectables::CExpenseTable* table = doc ? doc->GetExpenseTable() : nullptr;
  int category = CCategoryCombo::kAll;
  if (table) {
    m_list->m_nListBy = table->GetListBy();
    m_list->m_nDistanceUnit = table->GetDistanceUnit();
    table->SetDistanceUnit(m_list->m_nDistanceUnit);
    m_list->m_bShowCurrency = table->GetShowCurrency();
    // The report's target currency: conversion is offered again with it.
    if (table->IsValidCurrency(table->GetConvert())) {
      m_printOptions.m_nConvertCurrency = table->GetConvert();
      m_printOptions.m_bConvert = 1;
    }
    // A stored category that is negative or no longer exists gives way to All, so the list isn't
    // filtered by something the user can't pick.
    const int stored = table->GetDefaultCategory();
    if (stored >= 0 && stored != CCategoryCombo::kAll && categoryExists(doc->GetCategoryMgr(), stored))
      category = stored;
  }
  showDistanceUnit();
  m_showCategory->SelCatID(category);
  m_list->m_nCategory = category;
  // The columns depend on whether currencies are shown, so this follows the setting above.
  m_list->CalcColumns();
  // A hidden view (another module is shown) fills its list when it is first shown or
  // needed: start-up does not wait for a list nobody sees.
  m_bListPending = true;
  if (isVisible()) ensureListFilled();
}

void CExpenseView::ensureListFilled() {
  // Clears the flag and tests its old value in one step. A further call while the list is being
  // filled returns at once.
  if (!std::exchange(m_bListPending, false)) return;
  {
    // The inner block ends the wait cursor as soon as the list is filled.
    expbook::WaitCursor wait;
    m_list->RefillList(GetDocument(), true);
    m_list->SetAnchorIndex(0);
  }
  m_nCurrentRow = 0;
  m_list->DeselectAll();
  if (m_list->GetCount() > 0) {
    m_list->SetSel(0, true);
    m_list->SetCaretIndex(0);
    FillDetails(0);
  } else {
    ClearDetails();
  }
  SyncCurrentRow();
}
