// Feeds arbitrary bytes to the table loader of every kind of table, then reads what
// was loaded the way the modules do.
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "binio.h"
#include "platform/archive.h"
#include "rectables/rectables.h"

using namespace rectables;

namespace {

QString scratchPath() {
  static const QString path =
      QDir::tempPath() + QStringLiteral("/orvo-fuzz-table-%1.dat").arg(static_cast<qint64>(getpid()));
  return path;
}

template <typename Table, typename Record>
void loadAndWalk(const QString& path, void (*read)(Record&)) {
  Table table;
  if (table.OpenFrom(path, 0) != RT_OK) return;
  Record rec(table);
  CBaseIterator it(table);
  for (long rc = it.FindFirst(rec, 0); rc == RT_OK; rc = it.FindNext(rec, 0)) read(rec);
  QString message;
  table.ExportTo(path + ".out", message);
}

void readCalendar(CCalBkRecord& r) {
  (void)r.GetDescription();
  TimeValue t = 0;
  r.FindFirstException(t);
  // A short walk through the series from its start.
  TimeValue from = r.GetStartTime();
  for (int i = 0; i < 8 && r.CalcNextOccurrance(from, t) == RT_OK; ++i) from = t + 86400 + 7200;
}

void readToDo(CToDoRecord& r) { (void)r.GetDueDate(); }
void readAddress(CAddressRecord& r) { (void)r.GetPhone(r.GetDisplayPhone()); }
void readMemo(CMemoRecord& r) { (void)r.GetMemo(); }

void readExpense(CExpenseRecord& r) {
  auto* table = static_cast<CExpenseTable*>(r.GetTable());
  CCurInfo info;
  table->GetCurrencyInfo(r.GetCurrency(), info);
  (void)table->GetExpenseTypeString(r.GetExpenseType());
  (void)table->m_expenseTypeSortTable[r.GetExpenseType() & 0xFF];
}

// Most mutations would only meet the checksum; mending it lets them reach the body
// reader as a damaged-but-consistent file would.
QByteArray withMendedChecksum(QByteArray bytes) {
  platform::ArchiveReader r(bytes);
  r.readU32();
  r.readString();
  r.readString();
  r.readU32();
  const uint64_t bodySize = r.readU64();
  const qsizetype at = r.position();
  r.readU64();
  if (!r.ok() || bodySize != static_cast<uint64_t>(r.remaining())) return bytes;
  const uint64_t sum = detail::checksum(bytes.constData() + r.position(), r.remaining());
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(sum >> (8 * i));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = scratchPath();
  const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(size % 2 ? raw : withMendedChecksum(raw));
  }
  // The first bytes name one kind; the others are tried too, to exercise the refusal.
  loadAndWalk<CCalBkTable, CCalBkRecord>(path, readCalendar);
  loadAndWalk<CToDoTable, CToDoRecord>(path, readToDo);
  loadAndWalk<CAddressTable, CAddressRecord>(path, readAddress);
  loadAndWalk<CMemoTable, CMemoRecord>(path, readMemo);
  loadAndWalk<CExpenseTable, CExpenseRecord>(path, readExpense);
  QFile::remove(path);
  QFile::remove(path + ".out");
  return 0;
}
