#pragma once
// A rectangle as the window system gives it: right and bottom lie just outside, and the
// printing protocol moves its edges one by one.
#include <QRect>

#include "deskcore/deskcore_core_export.h"

struct DESKCORE_CORE_EXPORT CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  CRect() = default;
  CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  explicit CRect(const QRect& r)
      : left(r.left()), top(r.top()), right(r.left() + r.width()), bottom(r.top() + r.height()) {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
  bool operator==(const CRect&) const = default;
};
