/*
 * Translates between two-letter language codes, their position in kCodes and the ids of
 * per-language dialogs, and keeps the chosen language. A code that set() refuses leaves the former
 * choice in place.
 */
#include "regwizard/wizard/language.h"

namespace regwizard::wizard {

int LanguageSetter::indexOf(QByteArrayView code) {
  if (code.size() != 2 || code == "xx" || code == "XX") return -1;
  const QByteArrayView codes(kCodes);
  for (int i = 0; 2 * i + 1 < codes.size(); ++i)
    if (codes.sliced(2 * i, 2) == code) return i;
  return -1;
}

bool LanguageSetter::set(QByteArrayView code) {
  const int index = indexOf(code);
  if (index < 0) return false;
  index_ = index;
  code_ = code.toByteArray();
  return true;
}

QByteArray LanguageSetter::codeOfDialog(int dialogId, int base) {
  const int offset = dialogId - base;
  if (offset < 0 || offset % kOffsetStep != 0) return {};
  const int index = offset / kOffsetStep;
  const QByteArrayView codes(kCodes);
  // Slot i takes the bytes 2i and 2i + 1, so both must lie inside kCodes.
  if (2 * index + 1 >= codes.size()) return {};
  const QByteArray code = codes.sliced(2 * index, 2).toByteArray();
  // Checks the way back: a slot holding xx, or a repeat of an earlier code, gives an empty result.
  return indexOf(code) == index ? code : QByteArray();
}

}  // namespace regwizard::wizard
