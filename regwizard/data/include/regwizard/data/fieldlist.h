#pragma once
// The registration record's fields: a four-character tag and a text of at most 255 bytes
// (Windows-1252, kept as bytes), and ordered lists of them with unique tags.
#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <vector>

#include "regwizard/data/regwizard_data_export.h"

namespace regwizard::data {

// A text of at most 255 bytes: longer texts keep their first 255.
class REGWIZARD_DATA_EXPORT LStr255 {
 public:
  static constexpr qsizetype kMaxLength = 255;

  LStr255() = default;
  LStr255(QByteArrayView text) { assign(text); }  // NOLINT: converts like the text it holds
  LStr255& operator=(QByteArrayView text) {
    assign(text);
    return *this;
  }
  void assign(QByteArrayView text) { bytes_ = text.first(std::min(text.size(), kMaxLength)).toByteArray(); }
  void append(char c);
  void append(QByteArrayView text);

  const QByteArray& bytes() const { return bytes_; }
  qsizetype size() const { return bytes_.size(); }
  bool isEmpty() const { return bytes_.isEmpty(); }
  bool operator==(QByteArrayView text) const { return bytes_ == text; }

 private:
  QByteArray bytes_;
};

class REGWIZARD_DATA_EXPORT Field {
 public:
  Field() = default;
  Field(QByteArrayView tag, QByteArrayView value) { set(tag, value); }

  // The tag keeps four characters; "????" until set.
  void set(QByteArrayView tag, QByteArrayView value);
  const QByteArray& tag() const { return tag_; }
  const QByteArray& value() const { return value_.bytes(); }

  // The record form: tag, ":", value, one zero byte.
  void appendRecord(QByteArray& out) const;
  // tag, ":", value and the terminator.
  void appendLine(QByteArray& out, char terminator) const;
  // The value, then a tab.
  void appendValueTab(QByteArray& out) const;
  // The tag, then a tab.
  void appendTagTab(QByteArray& out) const;

 private:
  QByteArray tag_ = "????";
  LStr255 value_;
};

// An ordered list of fields with unique tags.
class REGWIZARD_DATA_EXPORT FieldList {
 public:
  struct Found {
    const Field* field = nullptr;
    int position = 0;  // 1-based
  };

  // Replaces the value of the field with that tag, or appends a new field.
  void set(QByteArrayView tag, QByteArrayView value);
  Found find(QByteArrayView tag) const;
  // The value, or the empty text when the tag is absent.
  QByteArray get(QByteArrayView tag) const;
  // set() for every field of the other list, in its order.
  void merge(const FieldList& other);
  void removeAll() { fields_.clear(); }

  int count() const { return static_cast<int>(fields_.size()); }
  bool isEmpty() const { return fields_.empty(); }
  std::vector<Field>::const_iterator begin() const { return fields_.begin(); }
  std::vector<Field>::const_iterator end() const { return fields_.end(); }

 private:
  std::vector<Field> fields_;
};

}  // namespace regwizard::data
