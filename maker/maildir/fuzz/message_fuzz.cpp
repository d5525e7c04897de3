// Reads arbitrary bytes as a message file found in a Maildir: the reader must give a
// message for anything, never crash or read outside the bytes.
#include <cstddef>
#include <cstdint>

#include "maildir/mailmessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const maildir::MailMessage m =
      maildir::parseMessage(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  // Everything read must be usable as text.
  volatile qsizetype total = m.subject.size() + m.body.size() + m.from.address.size() + m.attachments.size();
  (void)total;
  return 0;
}
