#include "platform/ui/snapshot.h"

#include "platform/atomicfile.h"

#include <QBuffer>
#include <QEvent>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace platform {
namespace {

// The start-up timing line: the process's processor time up to the first paint.
void printFirstPaintTiming() {
  if (qEnvironmentVariableIntValue("ORVO_SNAPSHOT_TIMING") != 1) return;
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  std::fprintf(stdout, "first paint after %lld us of processor time\n",
               static_cast<long long>(used.tv_sec) * 1000000 + used.tv_nsec / 1000);
  std::fflush(stdout);
}

// Watches the window's paint events; the picture is taken after the first one has been
// handled, so the window's own painting is complete.
class FirstPaintWatcher : public QObject {
 public:
  FirstPaintWatcher(QWidget* window, QString file, QString savedLine, std::function<void(bool)> done)
      : QObject(window),
        window_(window),
        file_(std::move(file)),
        savedLine_(std::move(savedLine)),
        done_(std::move(done)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !taken_) {
      taken_ = true;
      window_->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] { take(); });
    }
    return false;
  }

 private:
  void take() {
    if (!window_) return;
    printFirstPaintTiming();
    // Encoded in memory, then written as the suite writes its files: private, and in
    // place of whatever stood at the name.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QByteArray format = QFileInfo(file_).suffix().toLower().toLatin1();
    QImageWriter writer(&buffer, format.isEmpty() ? QByteArray("png") : format);
    QString error;
    bool saved = writer.write(window_->grab().toImage());
    if (!saved) error = writer.errorString();
    saved = saved && writeFileAtomically(file_, bytes, &error);
    if (saved) {
      std::fprintf(stdout, "%s\n", qPrintable(QString(savedLine_).replace(QLatin1String("%1"), file_)));
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "The picture %s cannot be saved: %s\n", qPrintable(file_), qPrintable(error));
    }
    const std::function<void(bool)> done = done_;
    deleteLater();
    if (done) done(saved);
  }

  QPointer<QWidget> window_;
  QString file_;
  QString savedLine_;
  std::function<void(bool)> done_;
  bool taken_ = false;
};

}  // namespace

QString snapshotFile() { return qEnvironmentVariable("ORVO_SNAPSHOT"); }

bool snapshotAtFirstPaint(QWidget* window, const QString& savedLine, std::function<void(bool saved)> done) {
  const QString file = snapshotFile();
  if (file.isEmpty() || !window) return false;
  new FirstPaintWatcher(window, file, savedLine, std::move(done));
  return true;
}

}  // namespace platform
