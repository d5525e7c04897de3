/*
 * Keeps the calendar's shared state in file-level variables and hands it out through free
 * functions. Fonts and bitmaps are made on first use and cached; the last DetachModule drops both,
 * along with the dialogs object. The grid and editor pointers are borrowed, so whoever sets them
 * must clear them in time. There is no locking.
 */
#include "module.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <optional>

#include "calbookdialogs.h"
#include "calbookstrings.h"
#include "datehelpers.h"
#include "deskcore/ui/bitmaps.h"
#include "eventitem.h"
#include "orvocmn/orvocmn.h"
#include "platform/messagebox.h"
#include "platform/resources.h"

namespace calbook {

namespace {

int g_attachCount = 0;
int g_weekStart = 0;
int g_dayStart = 0;
std::optional<QFont> g_fonts[3];
CEventGrid* g_latestGrid = nullptr;
CEventEdit* g_currentEditor = nullptr;
std::unique_ptr<CalbookDialogs> g_dialogs;
ItemFactory g_itemFactory;

struct BitmapCache {
  QHash<unsigned, QPixmap> plain;
  QHash<QString, QPixmap> mapped;
};
std::unique_ptr<BitmapCache> g_bitmaps;

void ReleaseBitmaps() { g_bitmaps.reset(); }

// Registers the clean-up each time the cache is made anew, so a cache built after a detach is
// again released with the application object.
BitmapCache& Bitmaps() {
  if (!g_bitmaps) {
    g_bitmaps = std::make_unique<BitmapCache>();
    // Pixmaps must go before the application object does.
    qAddPostRoutine(ReleaseBitmaps);
  }
  return *g_bitmaps;
}

}  // namespace

void AttachModule() {
  if (g_attachCount == 0) {
    // The language code the common library hands back is not used by the calendar.
    CmnLoadLanguageDll("calbooklang.DLL", &Resources(), nullptr);
  }
  ++g_attachCount;
}

void DetachModule() {
  // A detach without a matching attach is ignored, so the counter cannot go below zero.
  if (g_attachCount == 0) return;
  if (--g_attachCount == 0) {
    // A release that fails leaves the language library's texts in place.
    CmnFreeLanguageDll(&Resources(), &Resources());
    ReleaseViewFonts();
    ReleaseBitmaps();
    // The pixmaps are gone by now, so the exit hook is withdrawn; it would otherwise stay
    // registered for a module that has been let go.
    qRemovePostRoutine(ReleaseBitmaps);
    g_dialogs.reset();
  }
}

int AttachCount() { return g_attachCount; }

void Beep() { platform::MessageBeep(0xFFFFFFFF); }

int WeekStart() { return g_weekStart; }
int DayStart() { return g_dayStart; }

void SetWeekSettings(int weekStart, int dayStart) {
  g_weekStart = weekStart;
  g_dayStart = dayStart;
}

// Fills just the empty slots, so repeated calls cost little and a font already made is kept. The
// bold font is copied from the heading font, which is why slot 1 must be filled before slot 2.
void CreateViewFonts() {
  if (!g_fonts[0]) {
    QFont grid;
    GetScreenLogFont(grid);
    g_fonts[0] = grid;
  }
  // "MS Sans Serif" of height 8: the 8-point dialog font.
  if (!g_fonts[1]) {
    QFont heading(QStringLiteral("MS Sans Serif"));
    heading.setPointSize(8);
    g_fonts[1] = heading;
  }
  if (!g_fonts[2]) {
    QFont bold = *g_fonts[1];
    bold.setWeight(QFont::Bold);
    g_fonts[2] = bold;
  }
}

// Replaces the grid font even when one exists, unlike CreateViewFonts, so that a changed screen
// font is picked up. The heading fonts stay as they are.
void RemakeGridFont() {
  QFont grid;
  GetScreenLogFont(grid);
  g_fonts[0] = grid;
}

void ReleaseViewFonts() {
  for (auto& font : g_fonts) font.reset();
}

QFont ViewFont(int kind) {
  // Makes the dereferences below valid, also after ReleaseViewFonts has emptied the slots.
  CreateViewFonts();
  switch (kind) {
    case 0:
      return *g_fonts[0];
    case 1:
    case 3:
      return *g_fonts[1];
    case 2:
    case 4:
      return *g_fonts[2];
    default:
      return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  }
}

bool HasViewFont(int kind) { return kind >= 0 && kind <= 4; }

QPixmap ModuleBitmap(unsigned id) {
  BitmapCache& cache = Bitmaps();
  auto it = cache.plain.find(id);
  // Whatever the load gives is stored, a null pixmap included, so a failed load is not tried again
  // until the cache is released.
  if (it == cache.plain.end()) it = cache.plain.insert(id, LoadResourceBitmap(QStringLiteral("calbook"), id));
  return *it;
}

QPixmap ModuleMappedBitmap(unsigned id, QRgb from, QRgb to) {
  BitmapCache& cache = Bitmaps();
  // The slashes keep the three numbers apart: without them 1 and 23 would give the same key as 12
  // and 3. The colours go in with their alpha bits.
  const QString key = QStringLiteral("%1/%2/%3").arg(id).arg(from).arg(to);
  auto it = cache.mapped.find(key);
  if (it == cache.mapped.end()) {
    const QPixmap plain = ModuleBitmap(id);
    QPixmap shown(plain.size());
    shown.fill(Qt::transparent);
    if (!plain.isNull()) {
      QPainter p(&shown);
      DrawBitmapWithoutBkg(&p, 0, 0, plain.width(), plain.height(), plain, 0, 0, plain.width(),
                           plain.height(), QColor::fromRgba(to), QColor::fromRgb(from));
    }
    it = cache.mapped.insert(key, shown);
  }
  return *it;
}

CEventGrid* LatestGrid() { return g_latestGrid; }
void SetLatestGrid(CEventGrid* grid) { g_latestGrid = grid; }
CEventEdit* CurrentEditor() { return g_currentEditor; }
void SetCurrentEditor(CEventEdit* editor) { g_currentEditor = editor; }

std::unique_ptr<CEventItem> MakeEventItem(rectables::CCalBkTable* table,
                                          std::shared_ptr<rectables::CCalBkRecord> record) {
  // An installed factory decides alone: its null is passed on and the plain item is not tried.
  // Without a factory, only a failed allocation becomes null; other exceptions reach the caller.
  if (g_itemFactory) return g_itemFactory(table, std::move(record));
  try {
    return std::make_unique<CEventItem>(table, std::move(record));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ItemFactory SetItemFactory(ItemFactory factory) {
  // The swap leaves the old factory in the by-value parameter, which is then returned. SetDialogs
  // works the same way, so the caller owns the replaced dialogs object and decides when it dies.
  std::swap(g_itemFactory, factory);
  return factory;
}

CalbookDialogs* Dialogs() { return g_dialogs.get(); }

std::unique_ptr<CalbookDialogs> SetDialogs(std::unique_ptr<CalbookDialogs> dialogs) {
  std::swap(g_dialogs, dialogs);
  return dialogs;
}

}  // namespace calbook
