// Reads arbitrary bytes as a handheld mail record: any bytes give a message, read within
// their size, and the message packs into a record again.
#include <cstddef>
#include <cstdint>

#include "mailconduit/recordformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  mailconduit::CStdMailRecordFormat format;
  mailconduit::CFilter filter;
  mailconduit::CMessage message;
  const uint8_t attributes = size > 0 ? data[0] & 0xC0 : 0;
  format.RecordToMessage(filter, message, {1, 0, attributes, bytes});
  mailconduit::MailRecord record;
  if (format.MessageToRecord(filter, message, &record) < 0) __builtin_trap();
  if (record.data.size() > mailconduit::kRecordBufferSize) __builtin_trap();
  return 0;
}
