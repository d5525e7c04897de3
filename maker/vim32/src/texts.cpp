/*
 * Converts the caller's Windows-1252 buffers to QString and back; fillName and personOf apply the
 * same conversions to whole records. Reading stops at a terminator or the given size, and writing
 * always leaves a terminator.
 */
#include "texts.h"

#include <cstring>

#include "platform/codepage.h"

namespace vim32 {

QString textFrom(const char* data, qsizetype size) {
  if (!data || size <= 0) return {};
  const void* end = std::memchr(data, '\0', size_t(size));
  return platform::fromCp1252(data, end ? static_cast<const char*>(end) - data : size);
}

QString textFrom(const char* text) { return text ? platform::fromCp1252(QByteArray(text)) : QString(); }

bool putText(void* buffer, uint32_t size, const QString& text) {
  if (!buffer || size == 0) return false;
  // One byte is held back for the terminator: with size 3, "Grüße" becomes "Gr".
  const QByteArray bytes = platform::toCp1252(text).left(qsizetype(size) - 1);
  std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
  static_cast<char*>(buffer)[bytes.size()] = '\0';
  return true;
}

void fillName(VimName* record, const maildir::MailAddress& person) {
  std::memset(record, 0, sizeof *record);
  record->type = VIM_NAME_AND_ADDRESS;
  putText(record->name, sizeof record->name, person.name);
  putText(record->address.text, sizeof record->address.text, person.address);
}

maildir::MailAddress personOf(const VimName& record) {
  return {textFrom(record.name, sizeof record.name).trimmed(),
          textFrom(record.address.text, sizeof record.address.text).trimmed()};
}

maildir::MailAddress ownerFrom(const QString& text) {
  const QList<maildir::MailAddress> found = maildir::parseAddressList(text.trimmed().toUtf8());
  maildir::MailAddress owner = found.value(0);
  // An entry without "@" and without a name is a bare name, so it moves across.
  if (!owner.address.contains(QLatin1Char('@')) && owner.name.isEmpty()) {
    owner.name = owner.address;
    owner.address.clear();
  }
  return owner;
}

QString sendingAddress(const QString& address) {
  const QString text = address.trimmed();
  const qsizetype at = text.indexOf(QLatin1String(" at "), 0, Qt::CaseInsensitive);
  if (at > 0 && text.left(at).contains(QLatin1Char('@'))) return text.left(at).trimmed();
  return text;
}

}  // namespace vim32
