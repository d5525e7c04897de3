/*
 * Packs an expense into the handheld's bytes and reads expenses back from a desktop file or from
 * the simulated device as text, so that both sides can be compared as string lists. Both readers
 * format through the same helper and sort the result, which takes storage order out of the
 * comparison. Failures are reported through gtest inside the helpers. A failed ASSERT leaves only
 * the helper, so callers that must stop too wrap the call in ASSERT_NO_FATAL_FAILURE.
 */
#include "expensedata.h"

#include <gtest/gtest.h>

#include "conduitreg/registry.h"
#include "handheld/device.h"
#include "platform/byteorder.h"
#include "platform/localtime.h"
#include "rectables/expense.h"
#include "testsupport/testenv.h"

namespace conduittest {

namespace {

QString line(const QString& vendor, const QString& amount, int year, int month, int day, int category) {
  return QStringLiteral("%1 %2 %3-%4-%5 %6").arg(vendor, amount).arg(year).arg(month).arg(day).arg(category);
}

}  // namespace

QByteArray expenseBytes(int year, int month, int day, const QByteArray& amount, const QByteArray& vendor) {
  // Seven bits of years since 1904, four of month, five of day: 2023-5-1 gives 119, 5 and 1,
  // packed as 0xEEA1. Years 1904 to 2031 fit.
  const auto packed = uint16_t(((year - 1904) << 9) | (month << 5) | day);
  QByteArray b(2, '\0');
  platform::writeBE(b.data(), packed);
  // The length is given because the literal holds zero bytes, at which a plain C string would end.
  b += QByteArray("\x03\x01\x00\x00", 4);
  return b + amount + '\0' + vendor + '\0' + QByteArray(3, '\0');
}

void changeDesktopExpenses(const QString& path) {
  rectables::CExpenseTable table;
  ASSERT_EQ(table.OpenFrom(path), 0) << path.toStdString();
  rectables::CExpenseRecord r(table);
  rectables::CBaseIterator it(table);
  for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
    if (r.GetVendor() == "Hotel") r.SetAmount("130.00");
    if (r.GetVendor() == "Parking") r.SetStatus(rectables::RS_DELETED);
  }
  ASSERT_EQ(table.AppendBlankRecord(r), 0);
  r.SetVendor("Museum");
  r.SetAmount("8.00");
  r.SetDate(platform::makeLocal(2023, 5, 5));
  r.SetCategoryId(1);
  ASSERT_EQ(table.SaveTo(path), 0) << path.toStdString();
}

void registerExpenseConduit() {
  conduitreg::ConduitEntry expense;
  expense.creator = "exps";
  expense.library = testsupport::builtLibrary("libexpconduit.so");
  expense.displayName = "Expense";
  expense.directory = "Expense";
  expense.localFile = "EXPENSE.DAT";
  expense.handheldDbs = "Expense DB";
  ASSERT_TRUE(conduitreg::putConduit(expense));
}

QStringList expenseFileRecords(const QString& path) {
  rectables::CExpenseTable table;
  QStringList out;
  EXPECT_EQ(table.OpenFrom(path), 0) << path.toStdString();
  rectables::CExpenseRecord r(table);
  rectables::CBaseIterator it(table);
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) {
    const platform::LocalParts p = platform::splitLocal(r.GetDate());
    out << line(r.GetVendor(), r.GetAmount(), p.year, p.month, p.day, r.GetCategoryId());
  }
  out.sort();
  return out;
}

QStringList handheldExpenses(const QString& device) {
  QStringList out;
  auto d = handheld::Device::open(device);
  EXPECT_TRUE(d);
  handheld::Database* db = d ? d->findDatabase("Expense DB") : nullptr;
  for (int i = 0; db && i < db->entryCount(); ++i) {
    const handheld::Record* r = db->recordAt(i);
    // Two date bytes and four fixed ones come before the texts; a shorter record has no texts to
    // split.
    if ((r->attributes & handheld::recattr::kDeleted) || r->data.size() < 6) continue;
    const int packed = platform::readBE<uint16_t>(r->data.constData());
    const QList<QByteArray> texts = r->data.mid(6).split('\0');
    out << line(QString::fromLatin1(texts.value(1)), QString::fromLatin1(texts.value(0)),
                1904 + (packed >> 9), (packed >> 5) & 0x0F, packed & 0x1F, r->category);
  }
  out.sort();
  return out;
}

}  // namespace conduittest
