#pragma once
// Fitting text into pixel widths and rectangles, by the metrics of the font it is drawn
// in (the device context's font in the Parts).
#include <QString>

#include "deskcore/deskcore_ui_export.h"

class QFontMetrics;
class QRect;

// Width of the whole text in the font.
DESKCORE_UI_EXPORT int GetTextWidth(const QString& text, const QFontMetrics& metrics);

// Shortens the text in place to its longest beginning that fits the width, followed by
// "..." when ellipsis is non-zero and a character remains; a width of 0 or less empties
// the text, and a text that fits stays as it is.
DESKCORE_UI_EXPORT void TruncateText(QString& text, const QFontMetrics& metrics, int width, int ellipsis);

// Shortens the text to its longest beginning that fits the rectangle's height when drawn
// with word wrapping at the rectangle's width (found by bisection over the length).
DESKCORE_UI_EXPORT void TruncateMultiLineText(QString& text, const QFontMetrics& metrics, const QRect& rect);
