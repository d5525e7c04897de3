/*
 * Holds the record fields and their ordered list. Tags are cut to four bytes both when stored and
 * when looked up, and values to 255, so the limits hold whichever way data comes in.
 */
#include "regwizard/data/fieldlist.h"

namespace regwizard::data {
namespace {

QByteArrayView leftOf(QByteArrayView text, qsizetype n) { return text.first(std::min(text.size(), n)); }

}  // namespace

void LStr255::append(char c) {
  if (bytes_.size() < kMaxLength) bytes_.append(c);
}

// Only the room left is filled: with 250 bytes held, a text of 10 adds its first 5.
void LStr255::append(QByteArrayView text) { bytes_.append(leftOf(text, kMaxLength - bytes_.size())); }

void Field::set(QByteArrayView tag, QByteArrayView value) {
  tag_ = leftOf(tag, 4).toByteArray();
  value_ = value;
}

// Tag "NAME" with value "Ann" gives 9 bytes: 4 + 1 + 3 + 1.
void Field::appendRecord(QByteArray& out) const { out.append(tag_).append(':').append(value()).append('\0'); }

void Field::appendLine(QByteArray& out, char terminator) const {
  out.append(tag_).append(':').append(value()).append(terminator);
}

void Field::appendValueTab(QByteArray& out) const { out.append(value()).append('\t'); }

void Field::appendTagTab(QByteArray& out) const { out.append(tag_).append('\t'); }

void FieldList::set(QByteArrayView tag, QByteArrayView value) {
  // Without the cut a longer tag would match no stored one, and each call would append a
  // duplicate.
  const QByteArrayView key = leftOf(tag, 4);
  for (Field& field : fields_) {
    if (field.tag() == key) {
      field.set(key, value);
      return;
    }
  }
  fields_.emplace_back(key, value);
}

FieldList::Found FieldList::find(QByteArrayView tag) const {
  const QByteArrayView key = leftOf(tag, 4);
  // The pointer handed out lasts only until the list next grows or is cleared.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].tag() == key) return {&fields_[i], static_cast<int>(i) + 1};
  return {};
}

QByteArray FieldList::get(QByteArrayView tag) const {
  const Found found = find(tag);
  return found.field ? found.field->value() : QByteArray();
}

void FieldList::merge(const FieldList& other) {
  if (&other == this) return;
  for (const Field& field : other) set(field.tag(), field.value());
}

}  // namespace regwizard::data
