#pragma once
// The communication devices of the modem submission. CommDevice reads and writes a line
// with the wizard's timed loops (reading some bytes, at least n bytes, a stream, waiting
// for a text, flushing, sending a line of a text resource); every loop tests the cancel
// flag and the reads and writes pump the program's events, so the status dialog's Cancel
// keeps working. Waits sleep on the wizard's clock without pumping. SerialDevice runs it
// over a wire::Channel: a serial line, the modem's line, or a pseudo-terminal.
//
// Results: -9999 cancelled, -999 timed out, -1 failed.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <vector>

#include <regwizard/data/clock.h>
#include <regwizard/enginecore/context.h>

#include "regwizard/submitcore/regwizard_submitcore_export.h"

class QSerialPort;

namespace wire {
class Channel;
}

namespace regwizard::engine {
class Displayer;
class Dumper;
}  // namespace regwizard::engine

namespace regwizard::submit {

namespace commResult {
inline constexpr int kCancelled = -9999;
inline constexpr int kTimedOut = -999;
inline constexpr int kFailed = -1;
}  // namespace commResult

// The logon items' scrambling: each byte exclusive-or the next byte of the key, the key
// starting again after its last byte. The same call scrambles and descrambles.
REGWIZARD_SUBMITCORE_EXPORT QByteArray descramble(QByteArrayView line, QByteArrayView key);

class REGWIZARD_SUBMITCORE_EXPORT CommDevice {
 public:
  explicit CommDevice(engine::CoreContext& context);
  virtual ~CommDevice();
  CommDevice(const CommDevice&) = delete;
  CommDevice& operator=(const CommDevice&) = delete;

  void setDeviceName(QByteArrayView name) {
    name_ = name.first(std::min<qsizetype>(name.size(), 255)).toByteArray();
  }
  const QByteArray& deviceName() const { return name_; }
  virtual bool open() = 0;
  virtual void close() = 0;
  // True while the device has a line to talk on.
  virtual bool connected() const = 0;

  // Writes the bytes; 0, -1 or -9999. A secret (a descrambled logon item) reaches the
  // dumper as '*' bytes.
  int write(QByteArrayView bytes, bool secret = false);
  // Raw reads until one brings bytes (their count); -1 from the line sets the cancel
  // flag; -9999 when cancelled; -999 after `tries` empty reads 0.1 s apart.
  int readSome(char* buffer, qsizetype count, int tries);
  // readSome until `count` bytes are in: `count`, or the first result of readSome that
  // is 0 or less; `received` (when given) gets the number of bytes that came.
  int comInMin(char* buffer, qsizetype count, int tries, qsizetype* received = nullptr);
  // Reads until `count` bytes are in or more than `tries` reads in a row bring nothing;
  // the number read (a zero byte follows them when fewer came), or -9999.
  int readStream(char* buffer, qsizetype count, int tries);
  // Waits for the text in the bytes that come: 0 when it came (then flushes when
  // `flushPause` is not 0), -999 after `limitTenths`, -9999 when cancelled.
  int waitForText(QByteArrayView text, int limitTenths, int flushPause);
  // Discards what comes, `pause` × 10 ms between reads, for at most `limitTenths`
  // (0: until a read brings nothing); 0, -999 or a failed read's result.
  int flush(int pause, int limitTenths);
  // Line `line` of the text resource, descrambled when asked, with the terminator
  // (unless 0): the write's result; an empty line writes nothing and gives 0.
  int sendIndirectLine(uint32_t resourceId, int line, char terminator, bool descramble);

  void delay(int tenths);
  void showStatus(const QString& text);
  void showStatusVerbose(const QString& text);
  void log(const QString& text);
  void setStatusSink(engine::Displayer* sink) { status_ = sink; }
  engine::Displayer* statusSink() const { return status_; }
  void setLogSink(engine::Displayer* sink) { log_ = sink; }
  void setDumper(engine::Dumper* dumper) { dumper_ = dumper; }
  void setVerbose(bool verbose) { verbose_ = verbose; }
  bool verbose() const { return verbose_; }
  bool cancelled() const { return cancel_; }
  void setCancelled(bool cancelled) { cancel_ = cancelled; }
  void setNumber(QByteArrayView number) {
    number_ = number.first(std::min<qsizetype>(number.size(), 255)).toByteArray();
  }
  const QByteArray& number() const { return number_; }
  long elapsedSeconds() const { return timer_.seconds(); }
  // The key of the logon items.
  void setScrambleKey(QByteArray key) { key_ = std::move(key); }
  engine::CoreContext& context() const { return context_; }

 protected:
  virtual int rawWrite(QByteArrayView bytes, bool secret) = 0;
  // 0 with the count read in `got` (0 when nothing was waiting), or -1.
  virtual int rawRead(char* buffer, qsizetype count, qsizetype& got) = 0;
  void dump(const char* title, QByteArrayView bytes);
  // The bytes with every clear logon item sent so far replaced by '*'.
  QByteArray masked(QByteArrayView bytes) const;
  // "Sent": a secret write as '*' bytes, any other masked.
  void dumpSent(QByteArrayView bytes, bool secret);
  // "Rcvd", masked over the stream: a secret may arrive split across reads, so the tail
  // of a read that could begin one is held back until the next read decides (and is
  // given as '*' bytes when the line ends first).
  void dumpReceived(QByteArrayView bytes);
  void flushReceivedDump();

 private:
  engine::CoreContext& context_;
  QByteArray name_;
  QByteArray number_;
  QByteArray key_;
  std::vector<QByteArray> secrets_;
  QByteArray heldReceived_;  // the tail of the received stream that could begin a secret
  engine::Displayer* status_ = nullptr;
  engine::Displayer* log_ = nullptr;
  engine::Dumper* dumper_ = nullptr;
  bool verbose_ = false;
  bool cancel_ = false;
  data::Timer timer_;
};

// The speeds a serial line is set to by index: 1200, 2400, 4800, 9600, 19200, 38400.
inline constexpr std::array<int, 6> kSpeeds = {1200, 2400, 4800, 9600, 19200, 38400};

// A device on a line it is given (not owned): a serial port, a pseudo-terminal or a
// network connection. Reads never wait: a read brings what has come. While the carrier
// is watched, a carrier that goes (the port's DCD falling after it was seen up, or what
// a subclass recognises in the bytes) ends the line as if it had closed by itself.
class REGWIZARD_SUBMITCORE_EXPORT SerialDevice : public CommDevice {
 public:
  using CommDevice::CommDevice;
  // Takes the line, and the serial port under it when there is one (its signals, speed
  // and settings); open() is true while it has a line.
  void attach(wire::Channel* line, QSerialPort* port = nullptr);
  bool open() override { return line_ != nullptr; }
  void close() override;
  bool connected() const override { return line_ != nullptr; }

  // 0 when the line can be used (its reads then return at once with what is waiting);
  // -1 without a line or with a port that is not open, reported to the status line when
  // verbose and in the error box otherwise. When verbose, the port's status is shown
  // first.
  int configure();
  // The port's modem signals and settings in five lines (zeros for a line without a
  // serial port).
  void showPortStatus(engine::Displayer* sink) const;
  // Sets an open serial port to kSpeeds[index]; other lines keep their pace.
  void setSpeed(int index);
  // Clears the port's error state and the cancel flag.
  void reset();
  // The number of bytes that have come and are not read yet (they stay for the reads).
  qsizetype bytesWaiting();
  void watchCarrier(bool watch);

 protected:
  int rawWrite(QByteArrayView bytes, bool secret) override;
  int rawRead(char* buffer, qsizetype count, qsizetype& got) override;
  // The line ended by itself.
  virtual void lineGone();
  // True when the bytes just read (or the port's signals) say that the carrier went;
  // asked only while the carrier is watched.
  virtual bool carrierLost(QByteArrayView received);
  wire::Channel* line() const { return line_; }
  QSerialPort* port() const { return port_; }

 private:
  void report(const QString& text);

  wire::Channel* line_ = nullptr;
  QSerialPort* port_ = nullptr;
  QByteArray waiting_;  // read ahead by bytesWaiting
  bool watchCarrier_ = false;
  bool carrierSeen_ = false;
};

}  // namespace regwizard::submit
