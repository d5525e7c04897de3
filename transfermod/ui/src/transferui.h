#pragma once
// What the dialogs and controls of the library share: the module name of its pictures,
// the pointers over the field list's columns, its texts.
#include <QCursor>
#include <QString>
#include <QStringList>

class QGroupBox;
class QWidget;

#include "transfermod/transferstrings.h"

namespace transfermod {

// The library's pictures are Qt resources ":/transfer/bitmaps/<id>.png".
inline const QString kTransferModule = QStringLiteral("transfer");

// Pointer 124 (over a check box) and 123 (over a label, which can be dragged).
inline QCursor checkColumnCursor() { return QCursor(Qt::PointingHandCursor); }
inline QCursor labelColumnCursor() { return QCursor(Qt::SizeVerCursor); }

// A text of the library's table, for a control.
inline QString uiText(uint32_t id) { return TransferString(id); }

// The "Tip" group of the field dialogs: the information icon beside its texts.
QGroupBox* makeTipGroup(QWidget* parent, const QStringList& texts);

}  // namespace transfermod
