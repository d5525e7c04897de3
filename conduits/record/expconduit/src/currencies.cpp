/*
 * Keeps the custom currencies of the desktop table and of the handheld's block in step.
 * syncCustomCurrencies counts the entries held whole, reads each one, and weighs two signs of
 * change: the handheld's texts against the viewer copy in the table, and the table's dirty flag.
 * From these it chooses a direction and writes either the table or the block in place. The small
 * helpers turn an entry number into an offset and move fixed-width texts in and out as
 * Windows-1252.
 */
#include "currencies.h"

#include <cstring>

#include "conduitapi/conduit_api.h"
#include "platform/codepage.h"
#include "rectables/expense.h"

namespace expconduit {

using rectables::CCurInfo;
using rectables::CExpenseTable;

namespace {

constexpr int kEnglishLanguageId = 1033;

QString readText(const QByteArray& block, int at, int width) {
  // The length stops at the first NUL or at the width, so a field without a terminator still
  // yields at most its own bytes and not those of the field after it.
  const char* start = block.constData() + at;
  return platform::fromCp1252(start, qsizetype(qstrnlen(start, uint(width))));
}

void writeText(QByteArray& block, int at, int width, const QString& text) {
  // Cutting to width - 1 leaves room for the NUL: a 20-byte name in the 16-byte field keeps 15
  // bytes. What follows the NUL in the field is left as it was.
  const QByteArray bytes = platform::toCp1252(text).left(width - 1);
  std::memcpy(block.data() + at, bytes.constData(), size_t(bytes.size()));
  block[at + bytes.size()] = '\0';
}

int entryAt(int i) { return kCurrencyBlockOffset + i * kCurrencyEntrySize; }

QString joined(const QString& name, const QString& symbol) { return name + QLatin1Char(',') + symbol; }

}  // namespace

int currencyEntryCount(const QByteArray& block) {
  // A shorter block would make the subtraction below negative. A block of 340 bytes has 60 after
  // the offset, which gives 60 / 28 = 2 entries; the 4 bytes left over are ignored.
  if (block.size() < kCurrencyBlockOffset) return 0;
  return std::min<int>(rectables::kCustomCurrencyCount,
                       int((block.size() - kCurrencyBlockOffset) / kCurrencyEntrySize));
}

HandheldCurrency readCurrency(const QByteArray& block, int i) {
  return {readText(block, entryAt(i), kCurrencyNameSize),
          readText(block, entryAt(i) + kCurrencySymbolOffset, kCurrencySymbolSize)};
}

void writeCurrency(QByteArray& block, int i, const QString& name, const QString& symbol) {
  writeText(block, entryAt(i), kCurrencyNameSize, name);
  writeText(block, entryAt(i) + kCurrencySymbolOffset, kCurrencySymbolSize, symbol);
}

void syncCustomCurrencies(QByteArray& block, CExpenseTable& table, int syncType, int firstOperation,
                          const std::function<void(const QString&, const QString&)>& bothChanged,
                          const std::function<void(const QString&)>& notHeld) {
  const int entries = currencyEntryCount(block);
  const int standard = table.GetStandardCurrencyCount();
  // With every flag set, the desktop wins wherever the texts differ. Clearing the viewer copy for
  // an empty handheld entry makes the two sides agree, so outside a slow sync the entry is just
  // filled and not reported as overwritten.
  if (firstOperation == vexlink::kFirstOperationHandheld) {
    for (int i = 0; i < rectables::kCustomCurrencyCount; ++i) table.SetCustomDirtyFlag(i, 1);
    for (int i = 0; i < entries; ++i) {
      const HandheldCurrency h = readCurrency(block, i);
      if (h.name.isEmpty() && h.symbol.isEmpty()) table.SetViewerCustomCurrency(i, QString(), QString());
    }
  }
  for (int i = 0; i < entries; ++i) {
    // Read before anything is written, so that bothChanged can still give the handheld's old name
    // after toHandheld has replaced it.
    const HandheldCurrency h = readCurrency(block, i);
    CCurInfo desktop;
    table.GetCurrencyInfo(standard + i, desktop);
    const auto toDesktop = [&] {
      table.SetCustomCurrency(i, CCurInfo(h.name, h.symbol, kEnglishLanguageId));
      table.SetViewerCustomCurrency(i, h.name, h.symbol);
    };
    const auto toHandheld = [&] {
      writeCurrency(block, i, desktop.GetCountryString(), desktop.GetSymbolString());
    };
    QString viewerCountry;
    QString viewerSymbol;
    table.GetViewerCustomCurrency(i, viewerCountry, viewerSymbol);
    const bool changed = table.GetCustomDirtyFlag(i) != 0;
    // In a slow sync the viewer copy is not relied on: each entry counts as differing, and the
    // dirty flag alone decides which side wins.
    const bool differs = syncType == int(vexlink::SyncType::SlowSync) ||
                         joined(viewerCountry, viewerSymbol) != joined(h.name, h.symbol);
    if (syncType == int(vexlink::SyncType::CopyHandheldToDesktop)) {
      toDesktop();
    } else if (syncType == int(vexlink::SyncType::CopyDesktopToHandheld)) {
      toHandheld();
    } else if (differs && changed) {
      toHandheld();
      table.SetViewerCustomCurrency(i, desktop.GetCountryString(), desktop.GetSymbolString());
      if (bothChanged) bothChanged(h.name, desktop.GetCountryString());
    } else if (differs) {
      toDesktop();
    } else if (changed) {
      toHandheld();
    }
    table.SetCustomDirtyFlag(i, 0);
  }
  // These flags are deliberately not cleared, so the change waits for a block that has room. A
  // currency with only a symbol is reported too, with an empty name.
  for (int i = entries; i < rectables::kCustomCurrencyCount; ++i) {
    if (table.GetCustomDirtyFlag(i) == 0) continue;
    CCurInfo desktop;
    table.GetCurrencyInfo(standard + i, desktop);
    const bool named = !desktop.GetCountryString().isEmpty() || !desktop.GetSymbolString().isEmpty();
    if (named && notHeld) notHeld(desktop.GetCountryString());
  }
}

}  // namespace expconduit
