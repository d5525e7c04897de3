#pragma once
// The field reader under SVGetField, for readers that collect fields without copies.
#include <QByteArray>

#include "transfermod/textstream.h"

namespace transfermod::detail {

// SVGetField without emptying `out` first: the field's bytes are appended to it.
int appendField(TextReader& in, QByteArray& out, char separator);

}  // namespace transfermod::detail
