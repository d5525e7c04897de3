/*
 * Turns script font entries into Qt fonts with alignment letters and a colour, and keeps them for
 * lookup by name.
 */
#include "regwizard/engine/fonts.h"

#include <platform/codepage.h>
#include <algorithm>
#include <cmath>

#include <regwizard/enginecore/script.h>

namespace regwizard::engine {

// Points become pixels at 96 per inch: 8 points give 10.67, rounded to 11.
int WzFont::pixelSize(int pointSize) { return static_cast<int>(std::lround(pointSize * 4.0 / 3.0)); }

WzFont::WzFont(QByteArray name, QByteArrayView face, int pointSize, QByteArrayView alignment, QColor colour)
    : name_(std::move(name)), colour_(colour) {
  QByteArray family = face.toByteArray();
  // Underscores in the script stand for the blanks of the face name.
  family.replace('_', ' ');
  font_.setFamily(platform::fromCp1252(family));
  // Pixel sizes below 1 are not fonts; such a script size keeps the smallest.
  font_.setPixelSize(std::max(1, pixelSize(pointSize)));
  // Without letters the first keeps its default and the second becomes 0.
  if (!alignment.isEmpty()) alignment_.first = alignment[0];
  alignment_.second = alignment.size() > 1 ? alignment[1] : 0;
}

std::unique_ptr<WzFont> WzFont::read(ScriptReader& reader, QColor colour) {
  QByteArray name = reader.word();
  const QByteArray face = reader.word();
  const auto size = static_cast<int>(reader.number());
  const QByteArray alignment = reader.word();
  return std::make_unique<WzFont>(std::move(name), face, size, alignment, colour);
}

WzFont& WzFontMgr::add(std::unique_ptr<WzFont> font) {
  fonts_.push_back(std::move(font));
  return *fonts_.back();
}

const WzFont* WzFontMgr::find(QByteArrayView name) const {
  // With duplicate names the first font added wins.
  for (const auto& font : fonts_)
    if (font->name() == name) return font.get();
  return nullptr;
}

}  // namespace regwizard::engine
