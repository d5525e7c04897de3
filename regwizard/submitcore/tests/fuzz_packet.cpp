// Fuzz target: any bytes as a packet from the line. The check, the field walk and the
// answer walk never read past the bytes; a record the walk hands out lies inside the
// packet, holds its whole header and is as long as its header says (a body may be
// shorter than its command's numbers: only those inside it are turned).
#include <cstdint>
#include <cstdlib>

#include <QtEndian>

#include "regwizard/submitcore/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace regwizard::submit;
  Packet packet;
  packet.setReceived(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  (void)packet.check(true);
  (void)packet.check(false);
  (void)packet.sequence();
  (void)packet.length();
  regwizard::data::FieldList fields;
  readFields(packet, nullptr, &fields, 0);
  readFields(packet, nullptr, &fields, fieldFilter::kLowerCase);
  AnswerWalk walk(packet);
  AnswerRecord record;
  qsizetype total = 0;
  while (walk.next(record)) {
    if (record.bytes.size() < 8) std::abort();
    const uint32_t bodyLength = qFromUnaligned<uint32_t>(record.bytes.constData() + 4);
    if (qsizetype(bodyLength) != record.bytes.size() - 8) std::abort();
    total += record.bytes.size();
    if (total > packet.size()) std::abort();
  }
  return 0;
}
