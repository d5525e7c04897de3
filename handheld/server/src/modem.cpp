/*
 * Plays the modem's part of a call over a raw byte channel, either as the answering modem that
 * rings and accepts, or as the caller that drives a real modem with AT commands. Both directions
 * collect text through the same line splitter, with a pending buffer owned by the caller so that a
 * half-received line survives until the next read. The waits are loops of 100 ms reads checked
 * against elapsed timers, so a wait can overrun its limit by about one read.
 */
#include "modem.h"

#include <QElapsedTimer>
#include <QList>

namespace handheld {

namespace {

// Reads bytes for up to ms and splits them into lines at CR or LF; false when the line
// is gone.
bool readLines(wire::Channel& line, QByteArray* pending, QList<QByteArray>* lines, int ms) {
  // For "AT\r\nAT" this yields one line "AT": the gap between CR and LF is empty and dropped, and
  // the last "AT" stays in pending until its line end arrives.
  char buf[512];
  const qsizetype n = line.read(buf, sizeof buf, ms);
  if (n < 0) return false;
  pending->append(buf, n);
  qsizetype start = 0;
  for (qsizetype i = 0; i < pending->size(); ++i) {
    const char c = pending->at(i);
    if (c == '\r' || c == '\n') {
      const QByteArray l = pending->mid(start, i - start).trimmed();
      if (!l.isEmpty()) lines->append(l);
      start = i + 1;
    }
  }
  pending->remove(0, start);
  // "+++" comes without a line end.
  if (pending->trimmed() == "+++") {
    // Clearing here keeps a following "ATH" from being glued on as "+++ATH", which would no longer
    // start with AT.
    lines->append("+++");
    pending->clear();
  }
  // Bounds the memory that a stream without line ends can take.
  if (pending->size() > 256) pending->clear();
  return true;
}

bool send(wire::Channel& line, const QByteArray& text) { return line.write(text.constData(), text.size()); }

}  // namespace

bool playAnsweringModem(wire::Channel& line, int waitMs, QString* why) {
  QElapsedTimer total;
  total.start();
  QElapsedTimer sinceRing;
  QByteArray pending;
  while (!total.hasExpired(waitMs)) {
    // The timer is not valid before the first pass, so the first ring goes out at once.
    if (!sinceRing.isValid() || sinceRing.hasExpired(2000)) {
      if (!send(line, "\r\nRING\r\n")) break;
      sinceRing.start();
    }
    QList<QByteArray> lines;
    if (!readLines(line, &pending, &lines, 100)) break;
    for (const QByteArray& l : lines) {
      const QByteArray upper = l.toUpper();
      if (!upper.startsWith("AT")) continue;
      // ATA also starts with AT, so it has to be caught before the general OK.
      if (upper.startsWith("ATA")) {
        send(line, "\r\nCONNECT 115200\r\n");
        return true;
      }
      send(line, "\r\nOK\r\n");
    }
  }
  *why = QStringLiteral("the desktop's modem did not answer the ring");
  return false;
}

void hangUpAsModem(wire::Channel& line) {
  send(line, "\r\nNO CARRIER\r\n");
  // Back in command mode: answer the desktop's hang-up commands for a moment.
  QByteArray pending;
  QElapsedTimer t;
  t.start();
  while (!t.hasExpired(3000)) {
    QList<QByteArray> lines;
    if (!readLines(line, &pending, &lines, 100)) return;
    for (const QByteArray& l : lines) {
      // The OK goes out before the ATH check, so the hang-up command is itself answered.
      if (l.toUpper().startsWith("AT")) send(line, "\r\nOK\r\n");
      if (l.toUpper().startsWith("ATH")) return;
    }
  }
}

bool dialThroughModem(wire::Channel& line, const QByteArray& number, int waitMs, QString* why) {
  QElapsedTimer total;
  total.start();
  QByteArray pending;
  // Returns 1 for a wanted reply, 0 for a refusal or time-out, -1 when the line is gone. Wanted
  // replies match by prefix, so "CONNECT 115200" counts as CONNECT; other text, such as an echoed
  // command, is skipped.
  auto await = [&](std::initializer_list<const char*> good, int ms) -> int {
    QElapsedTimer t;
    t.start();
    while (!t.hasExpired(ms) && !total.hasExpired(waitMs)) {
      QList<QByteArray> lines;
      if (!readLines(line, &pending, &lines, 100)) return -1;
      for (const QByteArray& l : lines) {
        for (const char* g : good) {
          if (l.startsWith(g)) return 1;
        }
        if (l == "NO CARRIER" || l == "BUSY" || l == "NO DIALTONE" || l == "NO ANSWER" || l == "ERROR")
          return 0;
      }
    }
    return 0;
  };
  if (!send(line, "AT\r") || await({"OK"}, 3000) != 1) {
    *why = QStringLiteral("the modem does not answer");
    return false;
  }
  // The total timer also runs here: if AT took 2 of 60 seconds, 58 remain for the call.
  if (!send(line, "ATDT" + number + "\r") || await({"CONNECT"}, waitMs) != 1) {
    *why = QStringLiteral("the call did not connect");
    return false;
  }
  return true;
}

}  // namespace handheld
