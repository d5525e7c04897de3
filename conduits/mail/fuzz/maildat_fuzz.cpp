// Reads arbitrary bytes as mail.dat: the reader keeps what it could read and says what is
// damaged, never crashes, overreads or allocates by a count it cannot hold; what it kept
// is a list that saves and loads again.
#include <cstddef>
#include <cstdint>

#include "mailconduit/maildat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mailconduit::CMessageMgr list;
  QString why;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  mailconduit::readMailDat(bytes, list, {}, &why);
  // Whatever was read writes out and reads back whole, message for message.
  const int count = list.Count();
  mailconduit::CMessageMgr again;
  if (mailconduit::readMailDat(mailconduit::writeMailDat(list), again) != 0 || again.Count() != count)
    __builtin_trap();
  return 0;
}
