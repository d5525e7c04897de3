#pragma once
// The internet method: the record is uploaded as a file to the registration service's
// FTP server, whose host and folder the wizard first reads from a redirect location over
// HTTP (https with the server's certificate checked). Only a host of the service's
// upload list (serviceSettings::uploadHosts) receives the record; the FTP session asks
// for TLS and goes on in the clear when the server offers none, logs on anonymously and
// sends the record as text (CR LF lines).
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <optional>
#include <vector>

#include <regwizard/engine/context.h>

#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::engine {
class Displayer;
}

namespace regwizard::wizard {
class RegWind;
}

namespace regwizard::submit {

struct Redirect {
  QByteArray host;  // may carry ":port"
  QByteArray path;  // from the first "/" up to the line's end
  bool operator==(const Redirect&) const = default;
};

// The redirect answer's host and path: the text before the first "/" and the text from
// it up to the first CR or LF. None without a "/".
REGWIZARD_SUBMIT_EXPORT std::optional<Redirect> parseRedirect(QByteArrayView answer);

// The FTP address of a remote file: "ftp://" + host + the path with every byte outside
// letters, digits, "/", "-", ".", "_" and "~" percent-encoded (so nothing the service
// answers becomes a command or another address).
REGWIZARD_SUBMIT_EXPORT QByteArray ftpAddress(QByteArrayView host, QByteArrayView remotePath);

class REGWIZARD_SUBMIT_EXPORT StreamFTPToNet {
 public:
  static constexpr qsizetype kPiece = 2048;
  static constexpr qsizetype kMaxRedirect = 500;

  // `status` is the status line (not owned).
  StreamFTPToNet(engine::WizardContext& context, QByteArray location, QByteArray remoteName,
                 engine::Displayer* status);

  // Uploads the record text; true when the file was written and closed.
  bool upload(QByteArrayView record);

  // The redirect answer read from the location (at most kMaxRedirect bytes); none when
  // it could not be read.
  std::optional<QByteArray> readLocation();
  // The sizes of the pieces the last upload wrote.
  const std::vector<qsizetype>& pieces() const { return pieces_; }

 private:
  void say(const engine::WizardText& text);
  void sayText(const QString& text);

  engine::WizardContext& context_;
  QByteArray location_;
  QByteArray remoteName_;
  engine::Displayer* status_;
  std::vector<qsizetype> pieces_;
};

// What Register does for the internet method: the status dialog, the upload, and the
// tips when it failed.
REGWIZARD_SUBMIT_EXPORT bool submitByInternet(wizard::RegWind& wizard);

}  // namespace regwizard::submit
