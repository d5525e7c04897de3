#pragma once
// Module-wide state of the calendar: the attach counter with the language library, the
// two week settings read from the desktop options, the three view fonts, the time grid
// made last (the one the view's edit commands act on), the current in-place editor and
// the dialogs object. Everything here belongs to the program's main thread.
#include <QFont>
#include <QPixmap>
#include <functional>
#include <memory>

class CEventGrid;
class CEventEdit;
class CEventItem;

namespace rectables {
class CCalBkRecord;
class CCalBkTable;
}  // namespace rectables

namespace calbook {

class CalbookDialogs;

// The library's load and unload hooks: the first attach loads the language library
// "calbooklang" into the module's resources; the last detach lets it go. A release that
// fails keeps the language library's texts.
void AttachModule();
void DetachModule();
int AttachCount();

// The plain beep of a command that cannot run (no dialogs, no place for the event).
void Beep();

// The first day of the week (0 Sunday, 1 Monday) and the hour the work day begins; 0
// until GetWeekSettings (datehelpers.h) has read them.
int WeekStart();
int DayStart();
void SetWeekSettings(int weekStart, int dayStart);

// The view fonts by kind: 0 the grid font (from GetScreenLogFont), 1 and 3 the heading
// font, 2 and 4 the bold heading font; a default font for any other kind. They are made
// by the first view (or the first use) and kept until the module is unloaded.
void CreateViewFonts();
void RemakeGridFont();
void ReleaseViewFonts();
QFont ViewFont(int kind);
bool HasViewFont(int kind);

// The module's bitmaps (":/calbook/bitmaps/<id>.png"), loaded once; the second form with
// every pixel of one colour shown in another. Released with the module (or when the
// application object goes, whichever comes first).
QPixmap ModuleBitmap(unsigned id);
QPixmap ModuleMappedBitmap(unsigned id, QRgb from, QRgb to);

// The time grid made last, cleared when that grid goes (the Month grid, when it comes,
// sets none); the view's edit commands act on it.
CEventGrid* LatestGrid();
void SetLatestGrid(CEventGrid* grid);
// The in-place editor of the grid that has the focus (or was made last); cleared when
// its grid goes.
CEventEdit* CurrentEditor();
void SetCurrentEditor(CEventEdit* editor);

// Makes the items that copies and splits of an event add to a grid; null when none can
// be made. Tests put in one that fails, to see the failure paths.
using ItemFactory = std::function<std::unique_ptr<CEventItem>(
    rectables::CCalBkTable* table, std::shared_ptr<rectables::CCalBkRecord> record)>;
std::unique_ptr<CEventItem> MakeEventItem(rectables::CCalBkTable* table,
                                          std::shared_ptr<rectables::CCalBkRecord> record);
// Gives back the factory it replaces; an empty one restores the plain one.
ItemFactory SetItemFactory(ItemFactory factory);

// The calendar's dialogs (Repeating Event, Monthly Repeat, Edit Event, Alarm Settings,
// Purge Events), set by whoever provides them; null until then, and a command that needs
// a missing dialog beeps. Gives back the object it replaces.
CalbookDialogs* Dialogs();
std::unique_ptr<CalbookDialogs> SetDialogs(std::unique_ptr<CalbookDialogs> dialogs);

}  // namespace calbook
