#pragma once
// The answers of a modem that speaks the Hayes command set (HayesDevice sends its
// commands): one table, matched by its verbose texts from the last row to the first,
// then by its numeric texts.
#include <QByteArray>
#include <QByteArrayView>

#include "regwizard/submitcore/regwizard_submitcore_export.h"

namespace regwizard::submit::hayes {

namespace code {
inline constexpr int kOk = 0;
inline constexpr int kConnect = 1;
inline constexpr int kRing = 2;
inline constexpr int kNoCarrier = 3;
inline constexpr int kError = 4;
inline constexpr int kConnect1200 = 5;
inline constexpr int kNoDialTone = 6;
inline constexpr int kBusy = 7;
inline constexpr int kNoAnswer = 8;
inline constexpr int kConnect2400 = 10;
inline constexpr int kConnectFast = 50;
inline constexpr int kRRing = 52;
inline constexpr int kConnectAny = 99;
}  // namespace code

struct Answer {
  int code = -1;      // -1: nothing matched
  QByteArray text;    // the row's verbose text without its line ends
  qsizetype end = 0;  // where the match ends in the bytes read
};

// The first row matching the bytes read.
REGWIZARD_SUBMITCORE_EXPORT Answer matchAnswer(QByteArrayView bytes);
REGWIZARD_SUBMITCORE_EXPORT bool isConnectCode(int answerCode);

}  // namespace regwizard::submit::hayes
