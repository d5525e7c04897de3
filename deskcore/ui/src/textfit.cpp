/*
 * Shortens texts until they fit a width or a rectangle, measuring with the font metrics given.
 * Both functions change the caller's string in place and leave it alone when it already fits; only
 * the single-line one can add an ellipsis.
 */
#include "deskcore/ui/textfit.h"

#include <QFontMetrics>
#include <QRect>

namespace {
const QString kEllipsis = QStringLiteral("...");
}

int GetTextWidth(const QString& text, const QFontMetrics& metrics) { return metrics.horizontalAdvance(text); }

void TruncateText(QString& text, const QFontMetrics& metrics, int width, int ellipsis) {
  if (width <= 0) {
    text.clear();
    return;
  }
  if (metrics.horizontalAdvance(text) <= width) return;
  const qsizetype length = text.size();
  auto candidate = [&](qsizetype n) {
    QString c = text.left(n);
    if (ellipsis) c += kEllipsis;
    return c;
  };
  const int average = qMax(1, metrics.averageCharWidth());
  // A guess from the average character width saves steps: for width 100 and average 7 it starts at
  // 14 characters, then moves one at a time.
  qsizetype n = qMin<qsizetype>(width / average, length);
  if (metrics.horizontalAdvance(candidate(n)) > width) {
    while (n > 0 && metrics.horizontalAdvance(candidate(n)) > width) --n;
  } else {
    while (n < length && metrics.horizontalAdvance(candidate(n + 1)) <= width) ++n;
  }
  // If not even one character fits beside the ellipsis, the text becomes empty rather than "..."
  // alone.
  text = n > 0 ? candidate(n) : QString();
}

namespace {
bool fits(const QString& text, const QFontMetrics& metrics, const QRect& rect) {
  // The box is made very tall so that only the width limits the wrapping.
  const QRect needed = metrics.boundingRect(QRect(rect.left(), rect.top(), rect.width(), 1 << 24),
                                            Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  return needed.height() <= rect.height();
}
}  // namespace

void TruncateMultiLineText(QString& text, const QFontMetrics& metrics, const QRect& rect) {
  if (fits(text, metrics, rect)) return;
  const qsizetype length = text.size();
  qsizetype candidate = length;
  bool lastFit = false;
  // For 16 characters this tries 8, then 12 if that fitted or 4 if not, halving the step each
  // time.
  for (qsizetype step = length / 2; step >= 1; step /= 2) {
    candidate = lastFit ? candidate + step : candidate - step;
    candidate = qBound<qsizetype>(0, candidate, length);
    lastFit = fits(text.left(candidate), metrics, rect);
  }
  if (!lastFit && candidate > 0) --candidate;
  // The bisection can end on a length that still does not fit: never hand back more
  // than the rectangle holds.
  while (candidate > 0 && !fits(text.left(candidate), metrics, rect)) --candidate;
  text.truncate(candidate);
}
