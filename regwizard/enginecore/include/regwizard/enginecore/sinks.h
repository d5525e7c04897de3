#pragma once
// Text sinks: the one way the wizard writes status lines, logs and dumps. A sink can be
// switched off, can replace its text at each write instead of adding lines, and can keep
// a minimum gap between writes (so a status line stays readable). FileDisplayer writes a
// file; the sinks that write into a dialog's static text or an edit field are the
// wizard window's (regwizard/wizard/displayer.h). The Dumper writes bytes as a
// hexadecimal dump to a sink.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <regwizard/data/clock.h>

#include "regwizard/enginecore/regwizard_enginecore_export.h"

namespace regwizard::data {
class LStr255;
}

namespace regwizard::engine {

class REGWIZARD_ENGINECORE_EXPORT Displayer {
 public:
  explicit Displayer(data::Clock& clock = data::systemClock());
  virtual ~Displayer() = default;
  Displayer(const Displayer&) = delete;
  Displayer& operator=(const Displayer&) = delete;

  virtual void clear() = 0;
  // Nothing while disabled. Waits out the minimum gap after the previous write, clears
  // first when clear-before-write is on, writes, then a CR LF when asked for (and not
  // clearing).
  void write(QByteArrayView bytes, bool lineEnd);
  void writeText(QByteArrayView text, bool lineEnd = true) { write(text, lineEnd); }
  void writeText(const data::LStr255& text, bool lineEnd = true);
  void writeChar(char c) { write(QByteArrayView(&c, 1), false); }
  // A decimal number and a line end.
  void writeNumber(long number);
  // Each returns the setting before.
  bool setClearBeforeWrite(bool clear);
  bool setEnabled(bool enabled);
  int setMinimumGap(int tenths);
  // The system's text of the last error (errno), with a line end; returns the code.
  int showLastSystemError();

  bool enabled() const { return enabled_; }

 protected:
  virtual void rawWrite(QByteArrayView bytes) = 0;

 private:
  data::Clock& clock_;
  bool enabled_ = true;
  bool clearBeforeWrite_ = false;
  uint16_t minimumGap_ = 0;  // tenths of a second
  qint64 lastWrite_ = -1;    // the clock's milliseconds
};

// Writes a file (made private, 0600; emptied when opened). Clearing does nothing.
class REGWIZARD_ENGINECORE_EXPORT FileDisplayer : public Displayer {
 public:
  explicit FileDisplayer(const QString& path, data::Clock& clock = data::systemClock());
  // Closes the file and opens another.
  bool reopen(const QString& path);
  bool isOpen() const { return file_.isOpen(); }
  void clear() override {}

 protected:
  void rawWrite(QByteArrayView bytes) override;

 private:
  QFile file_;
};

// Hexadecimal dumps: an optional title line "<title> <count>  @ <number>", then rows of
// ten bytes: the offset, each byte in hexadecimal, "||" and the bytes as characters
// (controls as "."), with a gap after the fifth byte of each half.
class REGWIZARD_ENGINECORE_EXPORT Dumper {
 public:
  explicit Dumper(Displayer* sink = nullptr) : sink_(sink) {}
  void setSink(Displayer* sink) { sink_ = sink; }
  void dump(const char* title, QByteArrayView bytes, long number);

 private:
  Displayer* sink_;
};

}  // namespace regwizard::engine
