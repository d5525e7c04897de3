#pragma once
// Text and date helpers of the shared controls that need no drawing. Texts hold line
// breaks as CR LF, as the desktop's records do.
#include <QString>

#include "deskcore/deskcore_core_export.h"
#include "platform/localtime.h"

// Non-zero when the text holds a CR LF.
DESKCORE_CORE_EXPORT int IsMultiline(const QString& text);
// The line becomes the text before the first CR LF and the text keeps the rest after it;
// without a CR LF the line is the whole text and the text becomes empty.
DESKCORE_CORE_EXPORT void GetFirstLine(QString& text, QString& line);
// The word becomes the text from the last blank to the end, the blank included, and the
// text keeps the part before that blank; without a blank the word is the whole text.
DESKCORE_CORE_EXPORT void GetLastWord(QString& text, QString& word);
// Position of `what` in `text`, or -1: without matchCase the case is ignored; with
// wholeWords a match counts only when the characters next to it are not letters or
// digits (the start of the text counts as such unless notAtStart is non-zero).
DESKCORE_CORE_EXPORT int CompareStrings(const QString& what, const QString& text, int matchCase,
                                        int wholeWords, int notAtStart);

// The latest moment IncrDate keeps: 2031-12-31 23:59:59 UTC.
constexpr platform::TimeValue kIncrDateLimit = 1956527999;
// Moves a date by whole calendar days as platform::addDays does (the local wall-clock
// time is kept; a day's first instant moves to the new date's first instant), so the
// result always lies on the intended date. Outside 0..kIncrDateLimit the date is held at
// the limit and the answer is 0; else 1.
DESKCORE_CORE_EXPORT int IncrDate(platform::TimeValue& date, int days);
