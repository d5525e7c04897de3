/*
 * Lays out a date picker, OK, Cancel and a button for the current period, then steers the picker
 * so that the pane behind the dialog can follow. The week and month dialogs pass only constants to
 * the shared constructor; the month one also moves the starting focus. The date given at
 * construction is kept unchanged, because cancelling selects it again.
 */
#include "selectdatedlgs.h"

#include <QPushButton>

#include "calbookpane.h"
#include "calbookstrings.h"
#include "deskcore/ui/datepicker.h"
#include "platform/messagebox.h"

CSelectPeriodDlg::CSelectPeriodDlg(uint32_t templateId, platform::TimeValue date, CCalbookPane* pane,
                                   unsigned pickerStyle, QSize units, QRect pickerUnits,
                                   std::array<int, 3> buttonX, int buttonY, int todayId, uint32_t todayText,
                                   uint32_t caption)
    : CBaseDialog(templateId, pane, 1, 0), m_pPane(pane), m_timeStart(date), m_nTodayId(todayId) {
  setWindowTitle(calbook::Text(caption));
  // The pane's font has to be set before anything is measured: the dialog units below are
  // converted to pixels with font().
  if (pane) setFont(pane->font());
  auto units2px = [this](int x, int y, int cx, int cy) {
    return platform::dialogUnitsToPixels(font(), QRect(x, y, cx, cy));
  };
  setFixedSize(platform::dialogUnitsToPixels(font(), units.width(), units.height()));
  m_pPicker = new CDatePicker(this, pickerStyle);
  platform::setControlId(m_pPicker, kPickerId);
  m_pPicker->setGeometry(
      units2px(pickerUnits.x(), pickerUnits.y(), pickerUnits.width(), pickerUnits.height()));
  makeButton(calbook::Text(calbook::IDS_BUTTON_OK), platform::IDOK, true)
      ->setGeometry(units2px(buttonX[0], buttonY, 40, 14));
  makeButton(calbook::Text(calbook::IDS_BUTTON_CANCEL), platform::IDCANCEL)
      ->setGeometry(units2px(buttonX[1], buttonY, 40, 14));
  makeButton(calbook::Text(todayText), todayId)->setGeometry(units2px(buttonX[2], buttonY, 40, 14));
  QObject::connect(m_pPicker, &CDatePicker::doubleClicked, this, [this] { OnOK(); });
}

void CSelectPeriodDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_pPicker->SetNotifyWindow(m_pPane);
  // Without a date (-1) the picker keeps its own initial selection. The last argument is 0 here,
  // since the pane already shows this date; OnCancel and OnButton pass 1 to make it move.
  if (m_timeStart != -1) {
    const platform::LocalParts d = platform::splitLocal(m_timeStart);
    m_pPicker->SetSelection(d.year, d.month, d.day, 0);
  }
  m_pPicker->setFocus(Qt::OtherFocusReason);
}

void CSelectPeriodDlg::OnCancel() {
  // The pane goes back to where it was.
  if (m_timeStart != -1) {
    const platform::LocalParts d = platform::splitLocal(m_timeStart);
    m_pPicker->SetSelection(d.year, d.month, d.day, 1);
  }
  CBaseDialog::OnCancel();
}

void CSelectPeriodDlg::OnButton(int id) {
  // The current-period button is handled here and never reaches the base, so the dialog stays open
  // and Cancel can still return to m_timeStart.
  if (id != m_nTodayId) {
    CBaseDialog::OnButton(id);
    return;
  }
  const platform::LocalParts today = platform::splitLocal(platform::currentTime());
  m_pPicker->SetSelection(today.year, today.month, today.day, 1);
}

CSelectWeekDlg::CSelectWeekDlg(platform::TimeValue date, CCalbookPane* pane)
    : CSelectPeriodDlg(kTemplateId, date, pane, CDatePicker::kWeekMode, QSize(141, 143),
                       QRect(5, 5, 131, 117), {5, 50, 96}, 125, 6024, calbook::IDS_BUTTON_THIS_WEEK,
                       calbook::IDS_SELECT_WEEK) {}

CSelectMonthDlg::CSelectMonthDlg(platform::TimeValue date, CCalbookPane* pane)
    : CSelectPeriodDlg(kTemplateId, date, pane, CDatePicker::kMonthsOnly, QSize(138, 63),
                       QRect(3, 5, 131, 37), {3, 49, 94}, 45, 6032, calbook::IDS_BUTTON_THIS_MONTH,
                       calbook::IDS_SELECT_MONTH) {}

void CSelectMonthDlg::OnInitDialog() {
  // The base call focuses the picker as a whole, so the part within it is chosen afterwards.
  CSelectPeriodDlg::OnInitDialog();
  Picker()->SetFocusLocation(CDatePicker::kMonths);
}
