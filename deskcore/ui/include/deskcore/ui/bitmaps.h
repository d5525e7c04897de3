#pragma once
// The bitmaps of a module are Qt resources under their ids: ":/<module>/bitmaps/<id>.png"
// (the module's name stands where the window system has a module instance).
#include <QColor>
#include <QPixmap>
#include <QString>

#include "deskcore/deskcore_ui_export.h"

class QPainter;

// The shared library's own module name.
inline const QString kDeskcoreModule = QStringLiteral("deskcore");

// The bitmap, or a null pixmap when the module has none of that id.
DESKCORE_UI_EXPORT QPixmap LoadResourceBitmap(const QString& module, unsigned id);
// The bitmap with light grey (192, 192, 192) shown in the given button-face colour.
DESKCORE_UI_EXPORT QPixmap LoadMappedBitmap(const QString& module, unsigned id, const QColor& buttonFace);

// Copies the bitmap to (x, y) as it is. (The background colour matters only for
// two-colour bitmaps, whose set bits it paints.)
DESKCORE_UI_EXPORT void DrawTransparentBitmap(QPainter* painter, const QPixmap& bitmap, int x, int y,
                                              const QColor& background);

// Draws the source part of the bitmap stretched into the target rectangle, with every
// pixel of the background colour shown in the fill colour instead.
DESKCORE_UI_EXPORT void DrawBitmapWithoutBkg(QPainter* painter, int x, int y, int width, int height,
                                             const QPixmap& bitmap, int sx, int sy, int sw, int sh,
                                             const QColor& fill, const QColor& background);
