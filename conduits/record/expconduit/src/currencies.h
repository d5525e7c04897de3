#pragma once
// The four custom currencies of the handheld's expense application info block, after
// the category part: entry i (28 bytes) at 280 + 28i holds the currency's name (16
// bytes, NUL-terminated) and from its byte 16 its symbol (NUL-terminated). Only these two
// texts are read or written; every other byte of the block stays as read, and an entry
// the block as read does not hold whole is neither read nor written.
#include <QByteArray>
#include <QString>
#include <functional>

namespace rectables {
class CExpenseTable;
}

namespace expconduit {

constexpr int kCurrencyBlockOffset = 280;
constexpr int kCurrencyEntrySize = 28;
constexpr int kCurrencyNameSize = 16;
constexpr int kCurrencySymbolOffset = 16;
constexpr int kCurrencySymbolSize = kCurrencyEntrySize - kCurrencySymbolOffset;

struct HandheldCurrency {
  QString name;
  QString symbol;
};

// How many of the four entries the block holds whole.
int currencyEntryCount(const QByteArray& block);
HandheldCurrency readCurrency(const QByteArray& block, int i);
// The name is cut to 15 bytes and the symbol to 11, so that each stays terminated
// inside its entry.
void writeCurrency(QByteArray& block, int i, const QString& name, const QString& symbol);

// Brings the desktop's custom currencies and the handheld's entries in step for one
// record run (sync type 0-3, first-operation kind), clearing the desktop's changed
// flags. A currency changed on both sides ends with the desktop's version; then
// `bothChanged` is told the handheld's previous name and the desktop's. A changed desktop
// currency the block has no entry for stays marked changed, and `notHeld` is told its name.
void syncCustomCurrencies(QByteArray& block, rectables::CExpenseTable& table, int syncType,
                          int firstOperation,
                          const std::function<void(const QString&, const QString&)>& bothChanged,
                          const std::function<void(const QString&)>& notHeld = {});

}  // namespace expconduit
