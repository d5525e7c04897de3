// The frame's two hot keys: the date or the time typed into the edit field that has the
// focus, in the user's format.
#include "shell/mainframe.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "deskcore/localeformat.h"
#include "platform/localtime.h"
#include "shell/clock.h"

namespace shell {

void CMainFrame::insertDateOrTime(bool date) {
  // The modules' fields are line edits or plain-text edits (deskcore's edit control).
  QWidget* focus = QApplication::focusWidget();
  auto* edit = qobject_cast<QLineEdit*>(focus);
  auto* text = qobject_cast<QPlainTextEdit*>(focus);
  if (edit ? edit->isReadOnly() || !edit->isEnabled() : !text || text->isReadOnly() || !text->isEnabled())
    return;
  const platform::LocalParts now = platform::splitLocal(desktopNow());
  deskcore::localeformat::CivilTime t;
  t.year = now.year;
  t.month = now.month;
  t.day = now.day;
  t.hour = now.hour;
  t.minute = now.minute;
  t.second = now.second;
  t.weekday = now.weekday;
  const QLocale locale = deskcore::localeformat::userLocale();
  const QString picture =
      date ? deskcore::localeformat::shortDatePicture(locale)
           : deskcore::localeformat::withoutSeconds(deskcore::localeformat::timePicture(locale));
  const QString typed = deskcore::localeformat::formatPicture(locale, picture, t);
  if (edit)
    edit->insert(typed);
  else
    text->insertPlainText(typed);
}

}  // namespace shell
