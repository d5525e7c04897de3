/*
 * Lets the user set the start of the work day and week and the default alarm, with members
 * standing between the controls and the desktop options. OnInitDialog copies the options into the
 * members and then into the controls. TakeValues brings the controls back into the members, both
 * on leaving the page and on applying, but only OnApply writes to the options. Leaving the page
 * therefore changes nothing outside it.
 */
#include "dateconfigpage.h"

#include <QCheckBox>
#include <QLabel>

#include "calbookstrings.h"
#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/options.h"
#include "deskcore/strings.h"
#include "deskcore/ui/orvocombo.h"
#include "module.h"
#include "numericedit.h"

CDateConfigPage::CDateConfigPage(QWidget* parent)
    : platform::PropertyPage(calbook::Text(calbook::IDS_MODULE_NAME), kTemplateId, parent) {
  // Set before the geometry below, which is computed from this font.
  setFont(calbook::ViewFont(1));
  auto units = [this](int x, int y, int cx, int cy) {
    return platform::dialogUnitsToPixels(font(), QRect(x, y, cx, cy));
  };
  auto* workLabel = new QLabel(calbook::Text(calbook::IDS_WORK_DAY_BEGINS), this);
  workLabel->setGeometry(units(10, 12, 80, 10));
  m_pWorkDay = new COrvoComboBox(this);
  platform::setControlId(m_pWorkDay, kWorkDayId);
  m_pWorkDay->setGeometry(units(95, 10, 60, 80));
  workLabel->setBuddy(m_pWorkDay);
  auto* weekLabel = new QLabel(calbook::Text(calbook::IDS_WEEK_BEGINS), this);
  weekLabel->setGeometry(units(10, 32, 80, 10));
  m_pWeek = new COrvoComboBox(this);
  platform::setControlId(m_pWeek, kWeekId);
  m_pWeek->setGeometry(units(95, 30, 60, 40));
  weekLabel->setBuddy(m_pWeek);
  m_alarm = std::make_unique<calbook::AlarmControls>(this, calbook::IDS_ALARM_PRESET, units(10, 52, 80, 12),
                                                     units(95, 52, 30, 12), units(130, 52, 70, 60));
  QObject::connect(m_alarm->check, &QCheckBox::clicked, this, [this] { m_alarm->Update(m_nUnit); });
}

CDateConfigPage::~CDateConfigPage() = default;

QString CDateConfigPage::WorkDayLabel(int hour, bool twentyFourHour) {
  // In 24-hour form 13 gives "13:00"; in 12-hour form it gives "1:00 ". Only midnight and noon
  // carry a letter, and the other hours end in a space instead.
  if (twentyFourHour) return QStringLiteral("%1:00").arg(hour);
  if (hour == 0) return QStringLiteral("12:00a");
  if (hour == 12) return QStringLiteral("12:00p");
  return QStringLiteral("%1:00 ").arg(hour > 12 ? hour - 12 : hour);
}

void CDateConfigPage::OnInitDialog() {
  // Without an options object the members keep the values they already have, and the page shows
  // those.
  if (const CDesktopOptions* options = DeskGetOptions()) {
    m_nWorkDayBegins = options->GetWorkDayBegins();
    m_nWeekBegins = options->GetWorkWeekBegins();
    m_bAlarm = options->IsAlarmSet();
    m_nAdvance = options->GetAlarmAdvance();
    m_nUnit = options->GetAlarmAdvUnit();
  }
  platform::PropertyPage::OnInitDialog();
  CIntlTime clock;
  const bool twentyFourHour = clock.Is24HrFormat() != 0;
  // The 14 entries run from hour 0 to 13, so an entry's index is its hour and is stored without
  // conversion. A list starting at another hour would break that.
  for (int hour = 0; hour <= 13; ++hour) m_pWorkDay->addItem(WorkDayLabel(hour, twentyFourHour));
  // The week start is likewise stored as an index: 0 for the first name added, 1 for the second.
  m_pWeek->addItem(clock.GetDayName(1, 0));
  m_pWeek->addItem(clock.GetDayName(2, 0));
  m_pWorkDay->setCurrentIndex(m_nWorkDayBegins);
  m_pWeek->setCurrentIndex(m_nWeekBegins);
  m_alarm->Show(m_bAlarm, m_nAdvance, m_nUnit);
  m_alarm->Update(m_nUnit);
}

bool CDateConfigPage::OnSetActive() {
  // A local object, so it lasts until the base class call below has returned.
  CDllResourceHandler resources(calbook::Resources());
  return platform::PropertyPage::OnSetActive();
}

bool CDateConfigPage::TakeValues() {
  int advance = 0;
  // The one value that can fail is read first, so a bad number returns before any member has
  // changed.
  if (!m_alarm->advance->GetWholeNumber(advance)) return false;
  m_nAdvance = advance;
  m_nWorkDayBegins = m_pWorkDay->currentIndex();
  m_nWeekBegins = m_pWeek->currentIndex();
  m_bAlarm = m_alarm->check->isChecked() ? 1 : 0;
  // An empty combo box reports index -1, so the previous unit is kept in that case.
  m_nUnit = m_alarm->unitBox->count() > 0 ? m_alarm->unitBox->currentIndex() : m_nUnit;
  return true;
}

// A bad number returns false without reaching the base class.
bool CDateConfigPage::OnKillActive() { return TakeValues() && platform::PropertyPage::OnKillActive(); }

bool CDateConfigPage::OnApply() {
  // The controls are read again here, so applying doesn't depend on OnKillActive having run before
  // it.
  if (!TakeValues()) return false;
  if (CDesktopOptions* options = DeskGetOptions()) {
    options->SetWorkDayBegins(m_nWorkDayBegins);
    options->SetWorkWeekBegins(m_nWeekBegins);
    options->SetAlarmSet(m_bAlarm);
    options->SetAlarmAdvance(m_nAdvance);
    options->SetAlarmAdvUnit(m_nUnit);
  }
  return platform::PropertyPage::OnApply();
}
