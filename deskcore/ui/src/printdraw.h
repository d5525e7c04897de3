#pragma once
// Drawing helpers shared by the print items: metrics on the print device, band heights,
// and word-wrapped text laid out the way the items measure and draw it.
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <memory>
#include <vector>

#include "deskcore/rect.h"

class QPainter;
class QTextLayout;

namespace printdraw {

QFontMetrics metricsOf(QPainter* dc, const QFont& font);
// Line height of a band: the character height and a quarter of it.
int bandHeight(const QFontMetrics& fm);
// The space above the characters that the font's height holds (internal plus external
// leading).
int leadingOf(const QFontMetrics& fm, const QFont& font);
// The grey band with its 2-unit black frame.
void drawBand(QPainter* dc, const CRect& band);
// Takes a band of that height from the top of A into U, A.top moving below it. A band
// fits when it is lower than A; when it does not, A.top becomes A.bottom and the answer
// is false.
bool takeBand(CRect& avail, CRect& used, int height);

// A text broken into lines at word boundaries (a word wider than the width is broken
// where it must), with tabs expanded and every CR LF, CR or LF ending a line.
class WrappedText {
 public:
  WrappedText(QPainter* dc, const QFont& font, const QString& text, int width);
  ~WrappedText();
  WrappedText(const WrappedText&) = delete;
  WrappedText& operator=(const WrappedText&) = delete;

  int lineCount() const { return static_cast<int>(lines_.size()); }
  int lineHeight() const { return lineHeight_; }
  int height() const { return lineCount() * lineHeight_; }
  // The characters of the text that the first n lines hold, line ends included.
  int charactersIn(int lines) const;
  // Draws the first n lines from (x, y) down.
  void draw(QPainter* dc, int x, int y, int lines) const;

 private:
  struct Line {
    int paragraph;  // its layout
    int index;      // its line in that layout
    int consumed;   // characters taken from the text, a line end included
  };
  int lineHeight_;
  std::vector<std::unique_ptr<QTextLayout>> paragraphs_;
  std::vector<Line> lines_;
};

}  // namespace printdraw
