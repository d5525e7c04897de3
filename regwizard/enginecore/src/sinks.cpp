/*
 * Sends text to an output and formats byte dumps for one. The writing helpers all end in
 * Displayer::write, which applies the on/off switch, the pacing and the clearing before it reaches
 * rawWrite; FileDisplayer supplies a rawWrite that goes to a file. Dumper builds its rows itself
 * and hands them to its sink.
 */
#include "regwizard/enginecore/sinks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <regwizard/data/fieldlist.h>

#include "regwizard/enginecore/logging.h"

namespace regwizard::engine {

Displayer::Displayer(data::Clock& clock) : clock_(clock) {}

void Displayer::write(QByteArrayView bytes, bool lineEnd) {
  if (!enabled_) return;
  if (minimumGap_ > 0 && lastWrite_ >= 0) {
    // The gap is in tenths of a second, the clock in milliseconds: gap 5, last write at 1000 and
    // now 1200 give 1000 + 500 - 1200 = 300 ms of sleep.
    const qint64 wait = lastWrite_ + qint64(minimumGap_) * 100 - clock_.milliseconds();
    if (wait > 0) clock_.sleep(wait);
  }
  if (clearBeforeWrite_) clear();
  rawWrite(bytes);
  if (lineEnd && !clearBeforeWrite_) rawWrite("\r\n");
  lastWrite_ = clock_.milliseconds();
}

void Displayer::writeText(const data::LStr255& text, bool lineEnd) { write(text.bytes(), lineEnd); }

void Displayer::writeNumber(long number) { write(QByteArray::number(qint64(number)), true); }

bool Displayer::setClearBeforeWrite(bool clear) { return std::exchange(clearBeforeWrite_, clear); }

bool Displayer::setEnabled(bool enabled) { return std::exchange(enabled_, enabled); }

int Displayer::setMinimumGap(int tenths) {
  return std::exchange(minimumGap_, static_cast<uint16_t>(std::clamp(tenths, 0, 0xFFFF)));
}

int Displayer::showLastSystemError() {
  // errno is saved first, because the write below may change it.
  const int code = errno;
  write(std::strerror(code), true);
  return code;
}

FileDisplayer::FileDisplayer(const QString& path, data::Clock& clock) : Displayer(clock) { reopen(path); }

bool FileDisplayer::reopen(const QString& path) {
  file_.close();
  file_.setFileName(path);
  // A new file of its own, private: whatever stood at the name (a link too) goes first,
  // so nothing is written through a link.
  QFile::remove(path);
  // NewOnly makes the open fail if something still stands at the name, for example after a failed
  // remove. The file then stays closed and rawWrite drops what it gets.
  if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return true;
  qCWarning(lcEngine) << "The log file" << path << "cannot be written:" << file_.errorString();
  return false;
}

void FileDisplayer::rawWrite(QByteArrayView bytes) {
  if (!file_.isOpen()) return;
  file_.write(bytes.data(), bytes.size());
  file_.flush();
}

void Dumper::dump(const char* title, QByteArrayView bytes, long number) {
  if (!sink_) return;
  if (title)
    sink_->write("\r\n" + QByteArray(title) + ' ' + QByteArray::number(qint64(bytes.size())) + "  @ " +
                     QByteArray::number(qint64(number)),
                 false);
  sink_->write({}, true);
  // Ten bytes a row: 12 bytes give rows labelled 0 and 10, the second with two bytes.
  constexpr qsizetype kRow = 10;
  for (qsizetype row = 0; row < bytes.size(); row += kRow) {
    const QByteArrayView part = bytes.sliced(row, std::min(kRow, bytes.size() - row));
    QByteArray line = QByteArray::number(qint64(row)).rightJustified(4, ' ') + "   ";
    for (qsizetype i = 0; i < part.size(); ++i) {
      // The cast keeps bytes above 127 from being printed as negative, sign-extended values.
      line += QByteArray::number(static_cast<uint8_t>(part[i]), 16).rightJustified(3, ' ');
      if (i == 4) line += "   ";
    }
    line += "     ||  ";
    for (qsizetype i = 0; i < part.size(); ++i) {
      const auto c = static_cast<uint8_t>(part[i]);
      line += (c < 32 || c == 127) ? '.' : static_cast<char>(c);
      if (i == 4) line += "   ";
    }
    sink_->write(line, true);
  }
}

}  // namespace regwizard::engine
