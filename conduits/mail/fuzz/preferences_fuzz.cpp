// Reads arbitrary bytes as the handheld's mail preferences: any bytes give a filter whose
// word counts agree with its words, each word at most 1,023 characters.
#include <cstddef>
#include <cstdint>

#include "mailconduit/recordformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  mailconduit::CStdMailRecordFormat format;
  mailconduit::CFilter filter;
  format.PreferencesToFilter(filter, bytes);
  if (filter.words.Count() != filter.counts[0] + filter.counts[1] + filter.counts[2]) __builtin_trap();
  for (int i = 0; i < filter.words.Count(); ++i)
    if (filter.words.At(i)->word.size() > 1023 || filter.words.At(i)->word.isEmpty()) __builtin_trap();
  format.SignatureText(bytes);
  return 0;
}
