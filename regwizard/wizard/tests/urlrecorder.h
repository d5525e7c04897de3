#pragma once
// Stands in for the desktop's browser: records the addresses it is asked to open.
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace regwizard::wizard::test {

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  UrlRecorder() {
    for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  ~UrlRecorder() override {
    for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  QStringList opened;

 public slots:
  void open(const QUrl& url) { opened << url.toString(); }
};

}  // namespace regwizard::wizard::test
