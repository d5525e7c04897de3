#pragma once
// Sending the record by the desktop's mail system: Simple MAPI's MAPISendMail from the
// mail adapter library (libmapi32.so), loaded by path the first time a message goes.
// Mail is available when the setting "Mail" "MAPI" is not 0 and the library is there.
#include <QByteArray>
#include <QString>
#include <optional>

#include <platform/library.h>
#include <regwizard/data/clock.h>
#include <regwizard/enginecore/strings.h>

#include "regwizard/submit/regwizard_submit_export.h"

class QWidget;

namespace regwizard::submit {

class REGWIZARD_SUBMIT_EXPORT MAPIMailer {
 public:
  static constexpr qsizetype kMaxText = 255;

  // The adapter library's path; by default libmapi32.so in ORVO_LIB_DIR or the
  // program's ../lib folder.
  explicit MAPIMailer(QString libraryPath = defaultLibraryPath(), data::Clock& clock = data::systemClock());

  // Asked once; the answer is kept.
  bool isMailAvailable();
  // Sender name, recipient address (without "SMTP:") and subject; each keeps at most
  // 255 bytes.
  void set(QByteArrayView senderName, QByteArrayView address, QByteArrayView subject);
  void setBody(QByteArray body) { body_ = std::move(body); }
  // Sends the message; `owner` is disabled meanwhile. False when mail is not available,
  // a text is missing, the owner gave up or could not log on (silently), or the library
  // or the send failed (with a message box, its text from `texts`).
  bool send(QWidget* owner, const engine::StringTableMgr& texts);

  static QString defaultLibraryPath();

 private:
  QString libraryPath_;
  data::Clock& clock_;
  platform::Library library_;
  std::optional<bool> available_;
  QByteArray sender_;
  QByteArray address_;
  QByteArray subject_;
  QByteArray body_;
};

}  // namespace regwizard::submit
