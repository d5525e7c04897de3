/*
 * Measures and draws the pieces of a printed page: grey bands, and text wrapped to a width.
 * Metrics and layouts are made for the painter's own device, so that measured sizes agree with
 * what is drawn. WrappedText does its line breaking once, in the constructor; counting and drawing
 * then read the stored lines, which lets a caller print the first lines and find where the rest of
 * the text begins.
 */
#include "printdraw.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace printdraw {

QFontMetrics metricsOf(QPainter* dc, const QFont& font) { return QFontMetrics(font, dc->device()); }

// A font height of 16 gives 16 + 4 = 20.
int bandHeight(const QFontMetrics& fm) { return fm.height() + fm.height() / 4; }

int leadingOf(const QFontMetrics& fm, const QFont& font) {
  // pixelSize is -1 for a font set in points, and the ascent then stands in for it. Height 16,
  // pixel size 12 and leading 1 give 4 + 1 = 5.
  const int em = font.pixelSize() > 0 ? font.pixelSize() : fm.ascent();
  return std::max(0, fm.height() - em) + std::max(0, fm.leading());
}

void drawBand(QPainter* dc, const CRect& band) {
  dc->save();
  QPen pen(Qt::black);
  pen.setWidth(2);
  pen.setJoinStyle(Qt::MiterJoin);
  dc->setPen(pen);
  dc->setBrush(QColor(192, 192, 192));
  // The 2-wide pen straddles its path, so insetting by one keeps the frame within the band.
  dc->drawRect(QRect(band.left + 1, band.top + 1, band.Width() - 2, band.Height() - 2));
  dc->restore();
}

bool takeBand(CRect& avail, CRect& used, int height) {
  if (height >= avail.Height()) {
    avail.top = avail.bottom;
    return false;
  }
  used = CRect(avail.left, avail.top, avail.right, avail.top + height);
  // Leaves one unit between this band and what follows.
  avail.top = used.bottom + 1;
  return true;
}

WrappedText::WrappedText(QPainter* dc, const QFont& font, const QString& text, int width) {
  const QFontMetrics fm = metricsOf(dc, font);
  lineHeight_ = fm.height();
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(8 * fm.averageCharWidth());
  // Lines are laid out one paragraph at a time; a paragraph ends at CR LF, CR or LF.
  qsizetype start = 0;
  // The test allows equality so that an empty text still yields one line.
  while (start <= text.size()) {
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    qsizetype next = end;
    if (next < text.size())
      next += (text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n') ? 2 : 1;
    auto layout = std::make_unique<QTextLayout>(text.mid(start, end - start), font, dc->device());
    layout->setTextOption(option);
    layout->beginLayout();
    const int paragraph = static_cast<int>(paragraphs_.size());
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setLineWidth(std::max(width, 1));
      // Lines all sit at the layout's origin; draw supplies the whole offset.
      line.setPosition(QPointF(0, 0));
      lines_.push_back({paragraph, line.lineNumber(), line.textLength()});
    }
    layout->endLayout();
    if (lines_.empty() || lines_.back().paragraph != paragraph)
      lines_.push_back({paragraph, -1, 0});  // an empty paragraph still takes a line
    // The line end belongs to the paragraph's last line: "ab\r\ncd" gives lines of 4 and 2, so
    // charactersIn(1) is 4 and the remainder starts at "cd".
    lines_.back().consumed += static_cast<int>(next - end);
    paragraphs_.push_back(std::move(layout));
    // A line end closing the text adds no empty line after it.
    if (next >= text.size()) break;
    start = next;
  }
}

WrappedText::~WrappedText() = default;

int WrappedText::charactersIn(int lines) const {
  int count = 0;
  for (int i = 0; i < std::min(lines, lineCount()); ++i) count += lines_[static_cast<size_t>(i)].consumed;
  return count;
}

void WrappedText::draw(QPainter* dc, int x, int y, int lines) const {
  for (int i = 0; i < std::min(lines, lineCount()); ++i) {
    const Line& line = lines_[static_cast<size_t>(i)];
    // Nothing to paint, but the index still advances, so the blank line keeps its height.
    if (line.index < 0) continue;
    paragraphs_[static_cast<size_t>(line.paragraph)]
        ->lineAt(line.index)
        .draw(dc, QPointF(x, y + i * lineHeight_));
  }
}

}  // namespace printdraw
