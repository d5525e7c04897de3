#pragma once
// Expense records as the tests write them on the handheld and compare them on both
// sides: "vendor amount yyyy-mm-dd category" lines, sorted.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace conduittest {

// The handheld bytes of an expense (type 3, payment 1, currency 0; empty city, attendees
// and note).
QByteArray expenseBytes(int year, int month, int day, const QByteArray& amount, const QByteArray& vendor);

// The desktop's side of the changes the tests make between two syncs of an expense file
// that holds "Hotel" and "Parking": Hotel's amount becomes 130.00, Parking is deleted and
// "Museum" 8.00 of 2023-05-05 is added in category 1. A failure when the file does not
// load or save.
void changeDesktopExpenses(const QString& path);

// Registers the built expense conduit for the handheld's "Expense DB", keeping its file
// EXPENSE.DAT in the user's folder "Expense". A failure when it cannot be registered.
void registerExpenseConduit();

// The live records of an expense file (EXPENSE.DAT, its baseline or an archive); empty
// with a failure when it does not load.
QStringList expenseFileRecords(const QString& path);
// The records of the handheld's "Expense DB" not marked deleted (archived ones are).
QStringList handheldExpenses(const QString& device);

}  // namespace conduittest
