/*
 * Recognises a modem's answers, in words or in digits, by searching the received bytes for the
 * texts of one table.
 */
#include "regwizard/submitcore/hayes.h"

#include <array>

namespace regwizard::submit::hayes {
namespace {

struct Row {
  const char* verbose;
  const char* numeric;
  int code;
};

// Order matters, because the search runs from the last row to the first: the bare "CONNECT" must
// stand before the fuller CONNECT rows.
constexpr std::array<Row, 15> kAnswers = {{
    {"\r\nOK\r\n", "\r0\r", code::kOk},
    {"CONNECT", "\r99\r", code::kConnectAny},
    {"\r\nCONNECT\r\n", "\r1\r", code::kConnect},
    {"\r\nRING\r\n", "\r2\r", code::kRing},
    {"\r\nNO CARRIER\r\n", "\r3\r", code::kNoCarrier},
    {"\r\nERROR\r\n", "\r4\r", code::kError},
    {"\r\nCONNECT 1200\r\n", "\r5\r", code::kConnect1200},
    {"\r\nNO DIAL TONE\r\n", "\r6\r", code::kNoDialTone},
    {"\r\nNO DIALTONE\r\n", "\r6\r", code::kNoDialTone},
    {"\r\nBUSY\r\n", "\r7\r", code::kBusy},
    {"\r\nNO ANSWER\r\n", "\r8\r", code::kNoAnswer},
    {"JUNK", "JUNK", code::kOk},  // a placeholder row
    {"\r\nCONNECT 2400\r\n", "\r10\r", code::kConnect2400},
    {"\r\nCONNECT FAST\r\n", "\r50\r", code::kConnectFast},
    {"\r\nRRING\r\n", "\r52\r", code::kRRing},
}};

}  // namespace

// Words are tried over the whole table before digits. "CONNECT 9600" has no row of its own, so it
// falls through to "CONNECT" and gives kConnectAny. The last value returned is the offset just
// past the match, counting any bytes before it.
Answer matchAnswer(QByteArrayView bytes) {
  for (const bool numeric : {false, true}) {
    for (auto row = kAnswers.rbegin(); row != kAnswers.rend(); ++row) {
      const QByteArrayView text(numeric ? row->numeric : row->verbose);
      const qsizetype at = bytes.indexOf(text);
      if (at < 0) continue;
      return {row->code, QByteArray(row->verbose).trimmed(), at + text.size()};
    }
  }
  return {};
}

// kConnectAny is included, so a connection at an unlisted speed still counts.
bool isConnectCode(int answerCode) {
  return answerCode == code::kConnect || answerCode == code::kConnect1200 ||
         answerCode == code::kConnect2400 || answerCode == code::kConnectFast ||
         answerCode == code::kConnectAny;
}

}  // namespace regwizard::submit::hayes
