#pragma once
// The main window's placement as Preferences\Window keeps it: eleven decimal numbers
// separated by commas: length, flags, show command, minimised x and y, maximised x and
// y, and the normal rectangle as left, right, top, bottom (in that order, which is not
// the usual left, top, right, bottom).
#include <QRect>
#include <QString>
#include <optional>

#include "shell/shell_export.h"

class QWidget;

namespace shell {

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;

struct SHELL_EXPORT WindowPlacement {
  int length = 44;
  int flags = 0;
  int showCmd = SW_SHOWNORMAL;
  int minX = -1, minY = -1;
  int maxX = -1, maxY = -1;
  QRect normal;

  // The stored text; nothing when it is not eleven whole numbers.
  static std::optional<WindowPlacement> parse(const QString& text);
  QString format() const;
  // What a window shows now (its normal rectangle and how it is shown). A minimised
  // window is stored as shown normally.
  static WindowPlacement of(const QWidget* window);
  // Shows the window with this placement, or with the default one when the normal
  // rectangle is empty or lies off every screen.
  void applyTo(QWidget* window) const;
};

// The default: the desktop's rectangle moved 5 pixels in at the top and left, and 40
// pixels narrower and lower.
SHELL_EXPORT QRect defaultFrameRect(const QWidget* window);

}  // namespace shell
