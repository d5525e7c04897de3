/*
 * Lets the user pick one day in a calendar control beside OK, Cancel and Today buttons, and keeps
 * the result as year, month and day numbers. The constructor builds the controls, OnInitDialog
 * loads the starting date into the picker, and OnOK reads the selection back before the dialog
 * ends.
 */
#include "deskcore/ui/daypickerdlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/uistrings.h"

using namespace deskcore::ui;

CDayPickerDlg::CDayPickerDlg(platform::TimeValue date, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0), m_lDate(date) {
  setWindowTitle(LoadUiString(IDS_DAYPICKER_CAPTION));
  auto* picker = new CDatePicker(this);
  platform::setControlId(picker, kPickerId);
  picker->setFixedSize(picker->sizeHint());
  // A double click on the picker ends the dialog by the same path as the OK button.
  connect(picker, &CDatePicker::doubleClicked, this, &CDayPickerDlg::OnOK);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(LoadUiString(IDS_OK_BUTTON), platform::IDOK, true));
  buttons->addWidget(makeButton(LoadUiString(IDS_CANCEL_BUTTON), platform::IDCANCEL));
  buttons->addWidget(makeButton(LoadUiString(IDS_TODAY_BUTTON), kTodayId));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(picker);
  layout->addLayout(buttons);
}

CDayPickerDlg::~CDayPickerDlg() = default;

CDatePicker* CDayPickerDlg::Picker() const { return item<CDatePicker>(kPickerId); }

void CDayPickerDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CDatePicker* picker = Picker();
  if (!picker) return;
  // A value of -1 means that no starting date was given. The picker then keeps its own selection
  // and the members are read from it, so they agree with the picker in both cases.
  if (m_lDate == -1) {
    picker->GetSelection(m_nYear, m_nMonth, m_nDay);
  } else {
    const platform::LocalParts p = platform::splitLocal(m_lDate);
    m_nYear = p.year;
    m_nMonth = p.month;
    m_nDay = p.day;
    picker->SetSelection(m_nYear, m_nMonth, m_nDay, 0);
  }
  picker->setFocus();
  picker->SetFocusLocation(CDatePicker::kDays);
}

void CDayPickerDlg::OnToday() {
  CDatePicker* picker = Picker();
  if (!picker) return;
  const platform::LocalParts now = platform::splitLocal(platform::currentTime());
  picker->SetSelection(now.year, now.month, now.day, 1);
}

void CDayPickerDlg::OnOK() {
  if (CDatePicker* picker = Picker()) picker->GetSelection(m_nYear, m_nMonth, m_nDay);
  EndDialog(platform::IDOK);
}

// Today only moves the selection: the dialog stays open and the members don't change until OnOK.
void CDayPickerDlg::OnButton(int id) {
  if (id == kTodayId)
    OnToday();
  else
    CBaseDialog::OnButton(id);
}
