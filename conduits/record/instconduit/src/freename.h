#pragma once
// The name a database takes on the handheld when it must not replace one already there:
// blanks appended (or, at 31 characters, the last character that is not a blank made a
// blank) until the name equals none of the names taken.
#include <QByteArray>
#include <QList>

namespace instconduit {

constexpr int kMaxDatabaseName = 31;

// The first such name, checked again after each change; false when there is none (all
// 31 characters blanks and still taken).
bool freeName(QByteArray* name, const QList<QByteArray>& taken);

}  // namespace instconduit
