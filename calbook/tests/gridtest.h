#pragma once
// What the grid tests share: a shown week with a desk host, events put into the table,
// and mouse input sent as the window system would.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "calbookdoc.h"
#include "calbookview.h"
#include "daycolumn.h"
#include "eventitem.h"
#include "module.h"
#include "modulehost.h"
#include "orvocmn/orvocmn.h"
#include "rectables/calbook.h"
#include "testkit.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace gridtest {

using platform::makeLocal;
using platform::TimeValue;

inline void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
  QApplication::sendEvent(widget, &event);
}

// Presses at the first point, moves through the others and releases at the last.
inline void Drag(QWidget* widget, std::initializer_list<QPoint> path,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPoint* p = path.begin();
  Mouse(widget, QEvent::MouseButtonPress, *p, Qt::LeftButton, modifiers);
  for (const QPoint* q = p + 1; q != path.end(); ++q)
    Mouse(widget, QEvent::MouseMove, *q, Qt::LeftButton, modifiers);
  Mouse(widget, QEvent::MouseButtonRelease, *(path.end() - 1), Qt::LeftButton, modifiers);
}

inline void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(widget, QEvent::MouseButtonPress, at, button);
  Mouse(widget, QEvent::MouseButtonRelease, at, button);
}

// A week of March 2024 (weeks from Monday) in a shown view, with the desk host's options.
class ShownWeek {
 public:
  explicit ShownWeek(QSize size = QSize(920, 740)) : zone("Europe/Berlin"), locale("en_US") {
    host.options.SetWorkWeekBegins(1);
    host.options.SetWorkDayBegins(8);
    host.options.SetShowingPrivate(1);
    host.options.SetConfirmOnDelete(1);
    host.options.SetAutoArchive(0);
    calbook::SetWeekSettings(1, 8);
    // The date pickers read the week's first day from the settings.
    CmnWriteSettingInt("Calbook", "WorkWeekBegins", 1);
    fixture = std::make_unique<calbook::testkit::CalendarFixture>(size);
    fixture->window()->show();
    // Focus moves only inside the active window.
    fixture->window()->activateWindow();
    QCoreApplication::processEvents();
    fixture->ShowWeek(2024, 3, 12);
  }
  ~ShownWeek() { calbook::SetWeekSettings(0, 0); }

  CWeekWnd* grid() const { return fixture->grid(); }
  calbook::testkit::TestWeekPane* pane() const { return fixture->pane(); }
  rectables::CCalBkTable* table() const { return fixture->doc()->GetTable(); }
  CDayColumn* column(int day) const { return grid()->Column(day); }

  // A record in the table; the grid shows it after Reload().
  std::shared_ptr<rectables::CCalBkRecord> Add(const QString& text, TimeValue start, TimeValue end,
                                               bool untimed = false) {
    auto record = std::make_shared<rectables::CCalBkRecord>(table());
    table()->AppendBlankRecord(*record);
    record->SetDescription(text);
    record->SetStartTime(start);
    record->SetEndTime(end);
    record->SetUnTimed(untimed);
    return record;
  }
  void Reload() { grid()->ReloadEvents(); }

  // The shown box of an event by its description (the first one), or null.
  CEventItem* Box(const QString& text) const {
    for (const auto& item : grid()->Items())
      if (item->m_pColumn && item->GetDescription() == text) return item.get();
    return nullptr;
  }
  int Boxes(const QString& text) const {
    int n = 0;
    for (const auto& item : grid()->Items()) n += item->m_pColumn && item->GetDescription() == text;
    return n;
  }
  static QPoint Centre(const CEventItem* item) {
    return QPoint((item->m_rect.left + item->m_rect.right) / 2 - 6,
                  (item->m_rect.top + item->m_rect.bottom) / 2);
  }
  // A point in a day's column at a time (a little into its slot).
  QPoint At(int day, int hour, int minute) const {
    int y = 0;
    column(day)->YFromTime(hour, minute, y);
    const CRect r = column(day)->Rect();
    return QPoint((r.left + r.right) / 2, y + 3);
  }
  // The records of the table that are not deleted.
  std::vector<std::unique_ptr<rectables::CCalBkRecord>> Records() const {
    std::vector<std::unique_ptr<rectables::CCalBkRecord>> out;
    rectables::CCalBkIterator it(table());
    auto record = std::make_unique<rectables::CCalBkRecord>(table());
    for (long rc = it.FindFirst(*record); rc == rectables::RT_OK; rc = it.FindNext(*record)) {
      out.push_back(std::move(record));
      record = std::make_unique<rectables::CCalBkRecord>(table());
    }
    return out;
  }

  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone;
  testsupport::LocaleGuard locale;
  modulehost::TestDeskHost host;
  std::unique_ptr<calbook::testkit::CalendarFixture> fixture;
};

}  // namespace gridtest
