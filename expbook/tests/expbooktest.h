#pragma once
// Small helpers shared by the expense module's tests: files, tables with records, and
// readable texts in failures.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <ostream>

#include "platform/localtime.h"
#include "rectables/expense.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace expbooktest {

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A day at 23:59:59 local, as the module stores dates.
inline platform::TimeValue day(int year, int month, int d) {
  return platform::makeLocal(year, month, d, 23, 59, 59);
}

struct Expense {
  platform::TimeValue date = day(2024, 3, 5);
  int type = 23;  // Taxi
  int payment = 1;
  int currency = 23;
  QString amount = QStringLiteral("12.50");
  QString vendor{}, city{}, attendees{}, note{};
  int category = 0;
  bool isPrivate = false;
};

// Appends an expense to a table; the record object stays bound to it.
inline std::unique_ptr<rectables::CExpenseRecord> add(rectables::CExpenseTable& table, const Expense& e) {
  auto r = std::make_unique<rectables::CExpenseRecord>(&table, 1);
  if (table.AppendBlankRecord(*r) != 0) return nullptr;
  r->SetDate(e.date);
  r->SetExpenseType(e.type);
  r->SetPaymentType(e.payment);
  r->SetCurrency(e.currency);
  r->SetAmount(e.amount);
  r->SetVendor(e.vendor);
  r->SetCity(e.city);
  r->SetAttendees(e.attendees);
  r->SetNote(e.note);
  r->SetCategoryId(e.category);
  r->SetPrivate(e.isPrivate);
  return r;
}

// The vendors of a table's records in table order (deleted ones with a leading "-").
inline QStringList vendors(rectables::CExpenseTable& table) {
  QStringList out;
  rectables::CExpenseRecord r(&table, 1);
  rectables::CExpenseIterator it(&table);
  for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0))
    out << (r.IsDeleted() ? QStringLiteral("-") : QString()) + r.GetVendor();
  return out;
}

}  // namespace expbooktest
