// The currency dialogs driven for real: Custom Currencies through the view's Edit
// Currencies command, Conversion Rate on the document of an opened view.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <algorithm>

#include "deskcore/ui/orvocombo.h"
#include "expbook/currencydlgs.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "viewtest.h"

namespace {

using V = CExpenseView;
using D = CCustomCurrenciesDlg;
using R = CConversionRateDlg;

// Runs both currency dialogs with real key and focus events and checks what they leave behind.
// Each test opens a document through the fixture, queues a handler with onNextModal and then
// starts the dialog, because the command or DoModal returns only after the handler has closed it.
// The outcome is read from the expense table, the dialog's own members or the view's currency
// combo, and in one test from a file saved and read back. Custom slot n is currency standard() +
// n, while dirty flags go by the slot number alone.
class CurrencyTest : public expbooktest::ViewFixture {
 protected:
  rectables::CExpenseTable* table() const { return doc->GetExpenseTable(); }
  int standard() const { return table()->GetStandardCurrencyCount(); }
  QStringList comboTexts(QComboBox* combo) const {
    QStringList out;
    for (int row = 0; row < combo->count(); ++row) out << combo->itemText(row);
    return out;
  }
  // Goes through the keyboard because leaving the field with Tab is what makes the dialog take the
  // text over. The window is activated first, since only a widget in the active window gets the
  // focus. Delete clears the selected text, so an empty string for typed leaves the field empty.
  static void typeAndLeave(QWidget* dialog, int id, const QString& typed) {
    dialog->activateWindow();
    QApplication::processEvents();
    auto* edit = platform::findControl<COrvoEdit>(dialog, id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Tab);
  }
};

TEST_F(CurrencyTest, CustomCurrenciesAreListedByCountryOnlyWhenTheyHaveOneAndOkStoresThem) {
  open({{.currency = 23, .vendor = "Taxi Co"}});
  const int custom = standard();
  QStringList closed, opened, afterSymbol;
  // An ASSERT in this handler returns from the handler only. The lists it fills are declared
  // outside, as the dialog's widgets can't be relied on once the command has returned.
  testsupport::onNextModal([&](QWidget* modal) {
    auto* dialog = dynamic_cast<D*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* combo = platform::findControl<QComboBox>(dialog, D::kDefaultComboId);
    // A custom currency with a symbol and no country: in the closed list, not the open one.
    typeAndLeave(dialog, D::kSymbolEditFirst, "ZZ");
    closed = comboTexts(combo);
    combo->showPopup();
    opened = comboTexts(combo);
    combo->hidePopup();
    QApplication::processEvents();
    // Slot 1 gets both texts and slot 2 a symbol one character too long. Slot 3 is left alone, so
    // that its dirty flag can be compared later.
    typeAndLeave(dialog, D::kCountryEditFirst + 1, "Narnia");
    typeAndLeave(dialog, D::kSymbolEditFirst + 1, "NRX");  // the limit is 3: "NRX" stays
    typeAndLeave(dialog, D::kSymbolEditFirst + 2, "ABCD");
    afterSymbol = comboTexts(combo);
    combo->setCurrentIndex(combo->findText("NRX"));
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it itself.
    emit combo->activated(combo->currentIndex());
    QTest::keyClick(platform::findControl<QPushButton>(dialog, platform::IDOK), Qt::Key_Space);
  });
  platform::ExecuteCommand(view, ID_EXP_EDIT_CURRENCIES);

  EXPECT_TRUE(closed.contains("ZZ"));
  EXPECT_FALSE(opened.contains("ZZ")) << opened.join(',').toStdString();
  EXPECT_TRUE(opened.contains("$ (United States)"));
  EXPECT_TRUE(afterSymbol.contains("NRX")) << "leaving an edit refreshes the list at once";
  EXPECT_TRUE(afterSymbol.contains("ABC")) << "symbols keep at most three characters";
  rectables::CCurInfo info;
  // The info object is reused for each currency; the ASSERT keeps a failed read from being judged
  // by the values of the one before.
  ASSERT_EQ(table()->GetCurrencyInfo(custom, info), rectables::RT_OK);
  EXPECT_EQ(info.GetSymbolString(), "ZZ");
  EXPECT_EQ(info.GetCountryString(), "");
  ASSERT_EQ(table()->GetCurrencyInfo(custom + 1, info), rectables::RT_OK);
  EXPECT_EQ(info.GetCountryString(), "Narnia");
  EXPECT_EQ(info.GetLangID(), 1033);
  EXPECT_EQ(table()->GetCustomDirtyFlag(0), 1);
  EXPECT_EQ(table()->GetCustomDirtyFlag(1), 1);
  EXPECT_EQ(table()->GetCustomDirtyFlag(3), 0) << "an unchanged custom currency stays clean";
  // "NRX" was picked in the dialog and belongs to slot 1, hence custom + 1.
  EXPECT_EQ(table()->GetDefaultCurrency(), custom + 1);
  // The details pane's currency combo lists the new symbols.
  EXPECT_GE(control<QComboBox>(V::IDC_CURRENCY)->findText("NRX"), 0);
  // The expense keeps its own currency 23, the dollar, although the default is now another one.
  EXPECT_EQ(control<QComboBox>(V::IDC_CURRENCY)->currentText(), "$");

  // Saved and read back, the custom currencies stay.
  ASSERT_TRUE(doc->OnSaveDocument(dataPath()));
  // A second table is used so that the values come from the file and not from the memory of the
  // open document.
  rectables::CExpenseTable back;
  ASSERT_EQ(back.OpenFrom(dataPath()), 0);
  ASSERT_EQ(back.GetCurrencyInfo(custom + 1, info), rectables::RT_OK);
  EXPECT_EQ(info.GetSymbolString(), "NRX");
  EXPECT_EQ(back.GetDefaultCurrency(), custom + 1);
}

// The details pane's currency list, as it opens, lists the currencies by country and is
// as wide as its widest entry.
TEST_F(CurrencyTest, TheOpenCurrencyListIsAsWideAsItsWidestEntry) {
  open({{.currency = 23, .vendor = "Taxi Co"}});
  auto* combo = control<QComboBox>(V::IDC_CURRENCY);
  // The popup has to be open before measuring, since the longer texts with the country are only in
  // the list while it is open.
  combo->showPopup();
  int widest = 0;
  for (int row = 0; row < combo->count(); ++row)
    widest = std::max(widest, QFontMetrics(combo->font()).horizontalAdvance(combo->itemText(row)));
  EXPECT_GE(combo->findText("$ (United States)"), 0);
  // With a combo 60 wide, a widest entry of 150 and a scroll bar of 16, the minimum is max(60, 150
  // + 16 + 3) = 169. A combo wider than that sets the minimum itself.
  EXPECT_EQ(combo->view()->minimumWidth(),
            std::max(combo->width(), widest + combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 3));
  combo->hidePopup();
  QApplication::processEvents();
  EXPECT_EQ(combo->findText("$ (United States)"), -1) << "the closed list shows the symbols";
}

TEST_F(CurrencyTest, CancelChangesNothingAndAnExpenseWhoseCurrencyLostItsSymbolFallsBackToTheDefault) {
  open({{.currency = 23, .vendor = "Taxi Co"}});
  const int custom = standard();
  // Written straight into the table, past the dialog. The check after Escape expects flag 0, so
  // neither this call nor the cancelled dialog may mark slot 2 as changed.
  table()->SetCustomCurrency(2, rectables::CCurInfo("Oz", "OZ", 1033));
  table()->SetDefaultCurrency(8);
  // The table was changed behind the view's back, so the combo is refilled to know "OZ".
  view->FillCurrencyCombo(false);
  testsupport::onNextModal([](QWidget* modal) {
    typeAndLeave(modal, D::kSymbolEditFirst + 2, "QQ");
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  platform::ExecuteCommand(view, ID_EXP_EDIT_CURRENCIES);
  rectables::CCurInfo info;
  table()->GetCurrencyInfo(custom + 2, info);
  EXPECT_EQ(info.GetSymbolString(), "OZ");
  EXPECT_EQ(table()->GetCustomDirtyFlag(2), 0);
  EXPECT_EQ(table()->GetDefaultCurrency(), 8);

  // The expense in custom currency 2; its symbol is then taken away.
  clickRow(0);
  // The record is changed directly, so the details pane has to be filled again before it can show
  // the new currency.
  list()->GetRecord(0)->SetCurrency(custom + 2);
  view->FillDetails(0);
  ASSERT_EQ(control<QComboBox>(V::IDC_CURRENCY)->currentText(), "OZ");
  testsupport::onNextModal([](QWidget* modal) {
    typeAndLeave(modal, D::kCountryEditFirst + 2, "");
    typeAndLeave(modal, D::kSymbolEditFirst + 2, "");
    QTest::keyClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::Key_Space);
  });
  platform::ExecuteCommand(view, ID_EXP_EDIT_CURRENCIES);
  table()->GetCurrencyInfo(custom + 2, info);
  EXPECT_EQ(info.GetSymbolString(), "");
  // Taking a symbol away counts as a change just as adding one does.
  EXPECT_EQ(table()->GetCustomDirtyFlag(2), 1);
  // Refilled, the list's first row is current again and the pane shows it.
  EXPECT_EQ(view->GetCurrentRow(), 0);
  EXPECT_EQ(text(V::IDC_VENDOR), "Taxi Co");
}

TEST_F(CurrencyTest, TheRateDialogReadsItsDirectionFromTheSignAndRefusesNoRate) {
  open({});
  struct Case {
    const char* rateIn;
    int direction;
    const char* shown;
    const char* unitSymbol;
  } cases[] = {
      {"2.5", 0, "2.5", "DM"},
      {"-0.75", 1, "0.75", "$"},
      {"", 0, "", "DM"},
  };
  // The sign only picks the direction and is not shown: "-0.75" gives direction 1 and the text
  // "0.75". The symbol beside the field is that of the currency the rate is counted in, so "$1"
  // goes with DM and "DM1" with $. An empty rate has no sign and takes direction 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rateIn);
    R dialog(doc, 8, 23, view);  // A = Germany's DM, B = the United States' $
    dialog.m_strRate = c.rateIn;
    testsupport::onNextModal([&](QWidget* modal) {
      auto* unit = platform::findControl<QComboBox>(modal, R::kUnitComboId);
      EXPECT_EQ(unit->currentIndex(), c.direction);
      EXPECT_EQ(unit->itemText(0), "$1") << "entry 0 is one unit of currency B";
      EXPECT_EQ(unit->itemText(1), "DM1");
      EXPECT_EQ(platform::findControl<COrvoEdit>(modal, R::kRateEditId)->GetWindowText(), c.shown);
      EXPECT_EQ(platform::findControl<QLabel>(modal, R::kUnitSymbolId)->text(), c.unitSymbol);
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // The prompt names currency A first, whatever the direction.
    EXPECT_EQ(dialog.Prompt(), "Please enter the conversion rate for DM (Germany) and $ (United States):");
  }

  // An empty, zero or unreadable rate is refused and the rate field keeps the focus;
  // choosing the other unit shows the other symbol; OK gives the text and the direction.
  R dialog(doc, 8, 23, view);
  dialog.m_strRate = "1";
  // Has to live until DoModal has returned, because the message boxes it answers come up while the
  // dialog runs.
  testsupport::MessageBoxScript boxes;
  boxes.expect("Enter a conversion rate greater than 0.")
      .expect("Enter a conversion rate greater than 0.")
      .expect("Enter a conversion rate greater than 0.");
  testsupport::onNextModal([&](QWidget* modal) {
    auto* rate = platform::findControl<COrvoEdit>(modal, R::kRateEditId);
    auto* ok = platform::findControl<QPushButton>(modal, platform::IDOK);
    // Each of the three values uses up one of the expected boxes, and the dialog must still be
    // open for the next.
    for (const char* refused : {"", "0", "0.000"}) {
      rate->SetWindowText(refused);
      QTest::keyClick(ok, Qt::Key_Space);
      EXPECT_TRUE(modal->isVisible()) << refused;
      EXPECT_EQ(QApplication::focusWidget(), rate);
    }
    rate->SetWindowText("1.2.3");
    auto* unit = platform::findControl<QComboBox>(modal, R::kUnitComboId);
    unit->setCurrentIndex(1);
    emit unit->activated(1);
    EXPECT_EQ(platform::findControl<QLabel>(modal, R::kUnitSymbolId)->text(), "$");
    rate->SetWindowText("0.5");
    QTest::keyClick(ok, Qt::Key_Space);
  });
  ASSERT_EQ(dialog.DoModal(), platform::IDOK);
  // On the way in the sign carries the direction; on the way out the rate has no sign and
  // m_nDirection holds it.
  EXPECT_EQ(dialog.m_strRate, "0.5");
  EXPECT_EQ(dialog.m_nDirection, 1);
  EXPECT_GE(boxes.beeps().size(), 3u);
}

TEST_F(CurrencyTest, TheRateIsTypedWithTheLocalesSeparator) {
  // The default locale applies to the whole process and to QLocale objects made afterwards, so it
  // is set before the document and the dialog exist.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  open({});
  R dialog(doc, 23, 8, view);
  // The member uses "." in every locale; only the text in the field follows the locale, as "1,5"
  // here and "225.5" on the way back show.
  dialog.m_strRate = "1.5";
  testsupport::onNextModal([&](QWidget* modal) {
    auto* rate = platform::findControl<COrvoEdit>(modal, R::kRateEditId);
    EXPECT_EQ(rate->GetWindowText(), "1,5");
    rate->setFocus();
    rate->selectAll();
    // The keys arrive one by one: "2", then "." is dropped, then "25" gives "225", and ",5"
    // completes "225,5".
    QTest::keyClicks(rate, "2.25,5");  // "." is refused with "," as separator
    EXPECT_EQ(rate->GetWindowText(), "225,5");
    QTest::keyClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::Key_Space);
  });
  {
    testsupport::MessageBoxScript boxes;  // records the beep of the refused "."
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
  }
  EXPECT_EQ(dialog.m_strRate, "225.5");
}

TEST_F(CurrencyTest, PicturesOfBothDialogs) {
  open({});
  table()->SetCustomCurrency(0, rectables::CCurInfo("Narnia", "NRX", 1033));
  CCustomCurrenciesDlg custom(doc, view);
  custom.SetCustomTexts(0, "Narnia", "NRX");
  testsupport::onNextModal([](QWidget* modal) {
    EXPECT_FALSE(testsupport::renderWidget(modal, "expbook_custom_currencies").isNull());
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  custom.DoModal();
  R rate(doc, 8, 23, view);
  // The minus sign makes the picture show the second direction, with "DM1" as the unit.
  rate.m_strRate = "-1.95583";
  testsupport::onNextModal([](QWidget* modal) {
    EXPECT_FALSE(testsupport::renderWidget(modal, "expbook_conversion_rate").isNull());
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  rate.DoModal();
}

}  // namespace
