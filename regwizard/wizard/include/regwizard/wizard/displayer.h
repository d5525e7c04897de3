#pragma once
// Text sinks: the one way the wizard writes status lines, logs and dumps. A sink can be
// switched off, can replace its text at each write instead of adding lines, and can keep
// a minimum gap between writes (so a status line stays readable); the sinks write into a
// dialog's static text, append to an edit field, or write a file. The Dumper writes
// bytes as a hexadecimal dump to a sink.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <regwizard/data/clock.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::data {
class LStr255;
}

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT Displayer {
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

// Sets a dialog's static text (a QLabel with that control id); nothing without one.
class REGWIZARD_WIZARD_EXPORT DialogStaticDisplayer : public Displayer {
 public:
  DialogStaticDisplayer(QWidget* dialog, int controlId, data::Clock& clock = data::systemClock());
  void clear() override;

 protected:
  void rawWrite(QByteArrayView bytes) override;

 private:
  QPointer<QLabel> label_;
};

// Appends to an edit field at its end, keeping the end in view. Without a field (the
// program's diagnostic log until one is attached) it shows nothing.
class REGWIZARD_WIZARD_EXPORT TextDisplayer : public Displayer {
 public:
  explicit TextDisplayer(QPlainTextEdit* edit = nullptr, data::Clock& clock = data::systemClock());
  void attach(QPlainTextEdit* edit) { edit_ = edit; }
  void clear() override;

 protected:
  void rawWrite(QByteArrayView bytes) override;

 private:
  QPointer<QPlainTextEdit> edit_;
};

// Writes a file (made private, 0600; emptied when opened). Clearing does nothing.
class REGWIZARD_WIZARD_EXPORT FileDisplayer : public Displayer {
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
class REGWIZARD_WIZARD_EXPORT Dumper {
 public:
  explicit Dumper(Displayer* sink = nullptr) : sink_(sink) {}
  void setSink(Displayer* sink) { sink_ = sink; }
  void dump(const char* title, QByteArrayView bytes, long number);

 private:
  Displayer* sink_;
};

}  // namespace regwizard::wizard
