#pragma once
// The script's fonts (FONT): a face at a pixel size, alignment letters for the controls
// that take it, and the font colour current when it was defined.
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QFont>
#include <memory>
#include <utility>
#include <vector>

#include "regwizard/engine/regwizard_engine_export.h"

namespace regwizard::engine {

class ScriptReader;

class REGWIZARD_ENGINE_EXPORT WzFont {
 public:
  // The script's size is in points at 96 pixels per inch, so it gives the same pixel
  // size on any screen: size × 4 / 3 pixels.
  static int pixelSize(int pointSize);

  WzFont(QByteArray name, QByteArrayView face, int pointSize, QByteArrayView alignment, QColor colour);
  // FONT: name word, face word ("_" stands for a blank), size, alignment letters.
  static std::unique_ptr<WzFont> read(ScriptReader& reader, QColor colour);

  const QByteArray& name() const { return name_; }
  const QFont& font() const { return font_; }
  // First letter "L", "C" or "R"; second "T" or 0.
  std::pair<char, char> alignment() const { return alignment_; }
  QColor colour() const { return colour_; }

 private:
  QByteArray name_;
  QFont font_;
  std::pair<char, char> alignment_{'L', 0};
  QColor colour_;
};

// The program's fonts in definition order.
class REGWIZARD_ENGINE_EXPORT WzFontMgr {
 public:
  WzFont& add(std::unique_ptr<WzFont> font);
  // The first font of that name (exact), or null.
  const WzFont* find(QByteArrayView name) const;
  int count() const { return static_cast<int>(fonts_.size()); }

 private:
  std::vector<std::unique_ptr<WzFont>> fonts_;
};

}  // namespace regwizard::engine
