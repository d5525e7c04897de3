/*
 * Runs the dialog that edits one event's alarm. The constructor copies the event's values into
 * members, the shared alarm row shows them, and TakeValues reads them back on a click of the check
 * box and on OK. The event itself isn't written here.
 */
#include "alarmsettingsdlg.h"

#include <QCheckBox>
#include <QPushButton>

#include "calbookstrings.h"
#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/ui/orvocombo.h"
#include "eventitem.h"
#include "module.h"
#include "numericedit.h"

CAlarmSettingsDlg::CAlarmSettingsDlg(const CEventItem* event, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0) {
  if (event) {
    m_bAlarm = event->IsAlarmSet();
    m_nUnit = event->GetAlarmAdvUnit();
    m_nAdvance = event->GetAlarmAdvTime();
  }
  setWindowTitle(calbook::Text(calbook::IDS_ALARM_SETTINGS));
  setFont(calbook::ViewFont(1));
  auto units = [this](int x, int y, int cx, int cy) {
    return platform::dialogUnitsToPixels(font(), QRect(x, y, cx, cy));
  };
  setFixedSize(platform::dialogUnitsToPixels(font(), 186, 52));
  m_alarm = std::make_unique<calbook::AlarmControls>(this, calbook::IDS_ALARM_CHECK, units(8, 10, 45, 12),
                                                     units(56, 10, 30, 12), units(92, 10, 86, 60));
  makeButton(calbook::Text(calbook::IDS_BUTTON_OK), platform::IDOK, true)->setGeometry(units(46, 32, 44, 14));
  makeButton(calbook::Text(calbook::IDS_BUTTON_CANCEL), platform::IDCANCEL)
      ->setGeometry(units(96, 32, 44, 14));
  // Qt emits clicked for the user's clicks but not for setChecked, so Show doesn't set off this
  // handler again.
  QObject::connect(m_alarm->check, &QCheckBox::clicked, this, [this] { OnAlarmClicked(); });
}

CAlarmSettingsDlg::~CAlarmSettingsDlg() = default;

void CAlarmSettingsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_alarm->Show(m_bAlarm, m_nAdvance, m_nUnit);
  // Update reads the check box, so Show has to set it first.
  m_alarm->Update(m_nUnit);
  // An alarm that is off starts from zero, which lets OnAlarmClicked fill in the preset when it is
  // switched on.
  if (!m_bAlarm) {
    m_nAdvance = 0;
    m_nUnit = 0;
    m_alarm->Show(m_bAlarm, m_nAdvance, m_nUnit);
  }
}

// The number is read first, so a failure leaves all three members unchanged.
bool CAlarmSettingsDlg::TakeValues() {
  int advance = 0;
  if (!m_alarm->advance->GetWholeNumber(advance)) return false;
  m_nAdvance = advance;
  m_bAlarm = m_alarm->check->isChecked() ? 1 : 0;
  if (m_alarm->unitBox->count() > 0) m_nUnit = m_alarm->unitBox->currentIndex();
  return true;
}

void CAlarmSettingsDlg::OnAlarmClicked() {
  if (!TakeValues()) return;
  // An alarm switched on without an advance starts from the preset of new events.
  const CDesktopOptions* options = DeskGetOptions();
  if (m_bAlarm && m_nAdvance == 0 && options) {
    m_nAdvance = options->GetAlarmAdvance();
    m_nUnit = options->GetAlarmAdvUnit();
  }
  // Update comes first here: it fills an empty unit box, and Show can then select the unit.
  m_alarm->Update(m_nUnit);
  m_alarm->Show(m_bAlarm, m_nAdvance, m_nUnit);
}

void CAlarmSettingsDlg::OnOK() {
  // An advance that can't be read returns before the base class is called, so the OK is not
  // carried out.
  if (!TakeValues()) return;
  CBaseDialog::OnOK();
}
