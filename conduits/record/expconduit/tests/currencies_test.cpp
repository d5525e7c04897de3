// The custom currencies of the expense application info block against the desktop's.
#include <gtest/gtest.h>

#include <QStringList>

#include "currencies.h"
#include "rectables/expense.h"

namespace {

using expconduit::HandheldCurrency;
using rectables::CCurInfo;
using rectables::CExpenseTable;

// An application info block whose bytes outside the currency texts are all 0x5A, so
// that a write beyond them shows.
QByteArray block(const std::vector<HandheldCurrency>& entries, int size = 280 + 4 * 28) {
  QByteArray b(size, '\x5a');
  for (int i = 0; i < int(entries.size()); ++i)
    expconduit::writeCurrency(b, i, entries[i].name, entries[i].symbol);
  return b;
}

struct Desktop {
  QString custom;  // country,symbol of the custom currency
  QString viewer;  // country,symbol of the viewer custom currency
  bool changed = false;
};

void setUp(CExpenseTable& table, int i, const Desktop& d) {
  table.SetCustomCurrency(i, CCurInfo(d.custom.section(',', 0, 0), d.custom.section(',', 1), 1033));
  table.SetViewerCustomCurrency(i, d.viewer.section(',', 0, 0), d.viewer.section(',', 1));
  table.SetCustomDirtyFlag(i, d.changed ? 1 : 0);
}

QString custom(const CExpenseTable& table, int i) {
  CCurInfo info;
  table.GetCurrencyInfo(table.GetStandardCurrencyCount() + i, info);
  return info.GetCountryString() + "," + info.GetSymbolString();
}

QString viewer(const CExpenseTable& table, int i) {
  QString c, s;
  table.GetViewerCustomCurrency(i, c, s);
  return c + "," + s;
}

QString entry(const QByteArray& b, int i) {
  const HandheldCurrency h = expconduit::readCurrency(b, i);
  return h.name + "," + h.symbol;
}

}  // namespace

TEST(CustomCurrencies, ByTypeAndChange) {
  struct Case {
    const char* what;
    int type;
    Desktop desktop;
    const char* handheld;
    const char* endCustom;
    const char* endViewer;
    const char* endHandheld;
    bool logged;
  } cases[] = {
      {"fast, equal, unchanged",
       0,
       {"Dinar,DN", "Dinar,DN", false},
       "Dinar,DN",
       "Dinar,DN",
       "Dinar,DN",
       "Dinar,DN",
       false},
      {"fast, handheld changed",
       0,
       {"Dinar,DN", "Dinar,DN", false},
       "Peso,P",
       "Peso,P",
       "Peso,P",
       "Peso,P",
       false},
      {"fast, desktop changed",
       0,
       {"Rand,R", "Dinar,DN", true},
       "Dinar,DN",
       "Rand,R",
       "Dinar,DN",
       "Rand,R",
       false},
      {"fast, both changed", 0, {"Rand,R", "Dinar,DN", true}, "Peso,P", "Rand,R", "Rand,R", "Rand,R", true},
      {"slow, unchanged", 1, {"Rand,R", "Rand,R", false}, "Peso,P", "Peso,P", "Peso,P", "Peso,P", false},
      {"slow, unchanged, equal",
       1,
       {"Rand,R", "Rand,R", false},
       "Rand,R",
       "Rand,R",
       "Rand,R",
       "Rand,R",
       false},
      {"slow, changed: the desktop wins",
       1,
       {"Rand,R", "Rand,R", true},
       "Rand,R",
       "Rand,R",
       "Rand,R",
       "Rand,R",
       true},
      {"handheld overwrites", 2, {"Rand,R", "Rand,R", true}, "Peso,P", "Peso,P", "Peso,P", "Peso,P", false},
      {"desktop overwrites",
       3,
       {"Rand,R", "Dinar,DN", false},
       "Peso,P",
       "Rand,R",
       "Dinar,DN",
       "Rand,R",
       false},
      {"empty on the handheld", 0, {"Rand,R", "Rand,R", false}, ",", ",", ",", ",", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CExpenseTable table;
    setUp(table, 1, c.desktop);
    const QString hh = QString::fromLatin1(c.handheld);
    QByteArray b = block({{"", ""}, {hh.section(',', 0, 0), hh.section(',', 1)}});
    QStringList lines;
    expconduit::syncCustomCurrencies(b, table, c.type, 0,
                                     [&](const QString& h, const QString& d) { lines << h + "->" + d; });
    EXPECT_EQ(custom(table, 1), QString::fromLatin1(c.endCustom));
    EXPECT_EQ(viewer(table, 1), QString::fromLatin1(c.endViewer));
    EXPECT_EQ(entry(b, 1), QString::fromLatin1(c.endHandheld));
    EXPECT_EQ(table.GetCustomDirtyFlag(1), 0);
    EXPECT_EQ(lines.isEmpty(), !c.logged) << lines.join(';').toStdString();
    if (c.logged) {
      EXPECT_EQ(lines.first(), hh.section(',', 0, 0) + "->" + QString(c.endCustom).section(',', 0, 0));
    }
  }
}

// The handheld's first Vexlink operation: the desktop's currencies go to the handheld;
// entries the handheld has empty empty the desktop's viewer currency first.
TEST(CustomCurrencies, HandheldsFirstOperation) {
  CExpenseTable table;
  setUp(table, 0, {"Rand,R", "Rand,R", false});
  setUp(table, 2, {"Kip,K", "Old,O", false});
  QByteArray b = block({{"Peso", "P"}, {"", ""}, {"", ""}, {"", ""}});
  QStringList lines;
  expconduit::syncCustomCurrencies(b, table, 0, 2,
                                   [&](const QString& h, const QString& d) { lines << h + "->" + d; });
  EXPECT_EQ(entry(b, 0), "Rand,R");
  EXPECT_EQ(entry(b, 2), "Kip,K");
  EXPECT_EQ(viewer(table, 2), ",");  // emptied, then equal and changed: no line
  EXPECT_EQ(lines, QStringList{"Peso->Rand"});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.GetCustomDirtyFlag(i), 0) << i;
}

// Names are cut to 15 bytes and symbols to 11; no byte of the block outside the two
// texts changes; entries the block does not hold are neither read nor written.
TEST(CustomCurrencies, StayInsideTheirEntries) {
  CExpenseTable table;
  setUp(table, 0, {"A currency name far too long,SYMBOL TOO LONG", "x,y", true});
  QByteArray b = block({{"Peso", "P"}});
  const QByteArray before = b;
  expconduit::syncCustomCurrencies(b, table, 3, 0, {});
  EXPECT_EQ(entry(b, 0), "A currency name,SYMBOL TOO ");
  EXPECT_EQ(b.mid(280 + 15, 1), QByteArray(1, '\0'));
  EXPECT_EQ(b.mid(280 + 16 + 11, 1), QByteArray(1, '\0'));
  // Every entry was written from the desktop (1 to 3 with empty texts): only the texts
  // and their terminators changed.
  for (int i = 0; i < b.size(); ++i) {
    const int entryStart = 280 + ((i - 280) / 28) * 28;
    const HandheldCurrency h = expconduit::readCurrency(b, (entryStart - 280) / 28);
    const bool name = i >= 280 && i < entryStart + h.name.size() + 1;
    const bool symbol = i >= entryStart + 16 && i < entryStart + 16 + h.symbol.size() + 1;
    if (!name && !symbol) {
      EXPECT_EQ(b[i], before[i]) << i;
    }
  }

  // A block that holds two entries whole and part of a third.
  CExpenseTable second;
  for (int i = 0; i < 4; ++i) setUp(second, i, {"Rand,R", "Rand,R", true});
  QByteArray shortBlock = block({{"a", "1"}, {"b", "2"}}, 280 + 2 * 28 + 20);
  const QByteArray tail = shortBlock.mid(280 + 56);
  EXPECT_EQ(expconduit::currencyEntryCount(shortBlock), 2);
  QStringList notHeld;
  expconduit::syncCustomCurrencies(shortBlock, second, 3, 0, {},
                                   [&](const QString& name) { notHeld << name; });
  // The two that found no place are named, and are sent once a handheld has room.
  EXPECT_EQ(notHeld, (QStringList{"Rand", "Rand"}));
  EXPECT_EQ(shortBlock.size(), 280 + 2 * 28 + 20);
  EXPECT_EQ(entry(shortBlock, 1), "Rand,R");
  EXPECT_EQ(shortBlock.mid(280 + 56), tail);
  EXPECT_EQ(second.GetCustomDirtyFlag(1), 0);
  EXPECT_EQ(second.GetCustomDirtyFlag(2), 1);  // not sent: still waiting
  EXPECT_EQ(expconduit::currencyEntryCount(QByteArray(279, '\0')), 0);
}
