/*
 * Uploads the registration record by FTP to a place that a web address names at run time. The
 * upload first reads a short answer over HTTP, splits it into host and path, checks the host
 * against the allowed list and only then starts the FTP transfer. Both transfers use the same
 * handle wrapper, which runs the pump while libcurl works so that a cancel gets through. The FTP
 * callbacks share one state object, and its logon flag decides how a failure is told.
 */
#include "regwizard/submit/internet.h"

#include <curl/curl.h>

#include <QGuiApplication>
#include <algorithm>
#include <functional>
#include <memory>

#include <platform/codepage.h>
#include <platform/localtime.h>
#include <platform/messagebox.h>
#include <regwizard/enginecore/pump.h>
#include <regwizard/enginecore/sinks.h>
#include <regwizard/submitcore/logging.h>
#include <regwizard/submitcore/servicesettings.h>
#include <regwizard/wizard/regwind.h>

#include "regwizard/submit/recordtext.h"
#include "regwizard/submit/tips.h"
#include "statusscope.h"
#include "submittexts.h"

namespace regwizard::submit {
namespace {

constexpr char kAgent[] = "Enrolmaster";
constexpr int kInternetIcon = 2042;
constexpr int kStatusGapTenths = 20;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStalledSeconds = 60;

// libcurl starts once for the program; the answer is kept.
bool internetAttemptConnect() {
  // A failed start is kept as well: later uploads in the same run stop at once without another
  // try.
  static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return started;
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// One transfer: the handle with what every transfer of the wizard sets (its agent, no
// proxy, certificate checks, time limits, and the pump that keeps the status dialog's
// Cancel working).
class Transfer {
 public:
  explicit Transfer(engine::WizardContext& context) : context_(context), handle_(curl_easy_init()) {
    // A handle that could not be made leaves the object empty, so callers test it with operator
    // bool before any use.
    if (!handle_) return;
    CURL* h = handle_.get();
    // Keeps libcurl from using signals for its timeouts, which would affect the whole program.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kAgent);
    // An empty string, unlike an unset option, also overrides proxy settings from the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to carry the name of the host.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Less than 1 byte a second for 60 seconds ends the transfer. No total limit is set, so a slow
    // transfer that keeps moving may run on.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    // libcurl keeps pointers to this buffer and, below, to the object itself, so a Transfer must
    // stay where it was made while its handle is in use.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_);
    // libcurl calls the progress function only when this option is off.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  }

  CURL* handle() const { return handle_.get(); }
  explicit operator bool() const { return bool(handle_); }

  CURLcode perform() {
    // libcurl may leave the buffer untouched on an error, and an old text would then be shown as
    // the new cause.
    errorBuffer_[0] = 0;
    return curl_easy_perform(handle_.get());
  }
  // The error's own text: libcurl's detail when it gave one, else the code's text.
  QString errorText(CURLcode code) const {
    return QString::fromLocal8Bit(errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code));
  }

 private:
  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero answer makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which upload takes as a
    // cancel.
    return engine::pump(static_cast<Transfer*>(self)->context_) ? 1 : 0;
  }

  engine::WizardContext& context_;
  CurlHandle handle_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// gives it on every return path, and a copy would restore twice.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

bool isUnreserved(char c) {
  // The slash is let through as well, so that ftpAddress keeps the path's separators.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

void messageBox(const QString& text) {
  platform::MessageBox(nullptr, text, platform::applicationCaption(),
                       platform::MB_OK | platform::MB_TOPMOST | platform::MB_ICONEXCLAMATION);
}

// What the upload's callbacks share.
struct UploadState {
  // A view, not a copy: the record's bytes must stay alive until the transfer ends.
  QByteArrayView data;
  qsizetype offset = 0;
  bool loggedOn = false;
  // Collects the size of each piece handed over, in order. It must not be null, as readPiece uses
  // it unchecked.
  std::vector<qsizetype>* pieces;
  std::function<void()> onLoggedOn;
  std::function<void()> onAllWritten;
};

// Gives libcurl the next piece, limited by its buffer, by kPiece and by what is left; 0 means the
// end. If the limit were 1000, a record of 2500 bytes would go as 1000, 1000 and 500, then 0.
size_t readPiece(char* buffer, size_t size, size_t count, void* userData) {
  auto* state = static_cast<UploadState*>(userData);
  const qsizetype room = qsizetype(std::min<size_t>(size * count, StreamFTPToNet::kPiece));
  const qsizetype n = std::min(room, state->data.size() - state->offset);
  if (n <= 0) return 0;
  std::copy_n(state->data.data() + state->offset, n, buffer);
  state->offset += n;
  state->pieces->push_back(n);
  // Runs when libcurl has taken the last bytes, before the server has confirmed them, so a failure
  // can still follow. An empty record never gets here.
  if (state->offset == state->data.size() && state->onAllWritten) state->onAllWritten();
  return size_t(n);
}

// The server's "230" is the logon's end: failures before it are the connection's,
// failures after it the transfer's.
int watchReplies(CURL*, curl_infotype type, char* data, size_t size, void* userData) {
  auto* state = static_cast<UploadState*>(userData);
  // The reply is not zero-terminated, so its size is checked before three characters are compared.
  // The flag lets the callback run once, however many such replies come.
  if (type == CURLINFO_HEADER_IN && size >= 3 && QByteArrayView(data, 3) == "230" && !state->loggedOn) {
    state->loggedOn = true;
    if (state->onLoggedOn) state->onLoggedOn();
  }
  return 0;
}

size_t collectAnswer(char* data, size_t size, size_t count, void* userData) {
  auto* answer = static_cast<QByteArray*>(userData);
  // Keeps only what still fits: with room for 10 bytes and 16 offered, 10 are appended and 0 is
  // returned, which stops the transfer.
  const qsizetype room = StreamFTPToNet::kMaxRedirect - answer->size();
  const qsizetype n = std::min(room, qsizetype(size * count));
  answer->append(data, n);
  // A full answer ends the read (libcurl reports a write error, which is no failure).
  return n == qsizetype(size * count) ? size * count : 0;
}

}  // namespace

// Splits at the first slash, which stays with the path, and ends the path at the first line break:
// "host/in/" followed by CR LF gives "host" and "/in/". Without a slash there is no result. A
// leading slash gives an empty host, which upload refuses.
std::optional<Redirect> parseRedirect(QByteArrayView answer) {
  const qsizetype slash = answer.indexOf('/');
  if (answer.isEmpty() || slash < 0) return std::nullopt;
  Redirect redirect;
  redirect.host = answer.first(slash).toByteArray();
  qsizetype end = slash;
  while (end < answer.size() && answer[end] != '\r' && answer[end] != '\n') ++end;
  redirect.path = answer.sliced(slash, end - slash).toByteArray();
  return redirect;
}

// Escapes the path byte by byte: a blank becomes %20, and a line feed %0A thanks to the padding.
// The cast to uchar keeps bytes above 0x7F positive, so 0xE9 gives %E9.
QByteArray ftpAddress(QByteArrayView host, QByteArrayView remotePath) {
  QByteArray address = "ftp://" + host.toByteArray();
  for (char c : remotePath) {
    if (isUnreserved(c))
      address += c;
    else
      address += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
  }
  return address;
}

StreamFTPToNet::StreamFTPToNet(engine::WizardContext& context, QByteArray location, QByteArray remoteName,
                               engine::Displayer* status)
    : context_(context),
      location_(std::move(location)),
      remoteName_(std::move(remoteName)),
      status_(status) {}

void StreamFTPToNet::say(const engine::WizardText& text) { sayText(context_.text(text)); }

void StreamFTPToNet::sayText(const QString& text) {
  // Without a displayer the texts are dropped and the upload runs the same.
  if (status_) status_->writeText(platform::toCp1252(text));
}

std::optional<QByteArray> StreamFTPToNet::readLocation() {
  Transfer transfer(context_);
  if (!transfer) return std::nullopt;
  QByteArray answer;
  CURL* h = transfer.handle();
  curl_easy_setopt(h, CURLOPT_URL, location_.constData());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  // Redirects have a protocol list of their own, so the limit to HTTP and HTTPS is set for them
  // too.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Turns an HTTP error status into a failure; otherwise the error page's text would be read as
  // the location.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collectAnswer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
  const CURLcode result = transfer.perform();
  // Only a write error with exactly kMaxRedirect bytes collected is the deliberate stop; a write
  // error with fewer bytes stays a failure.
  const bool full = result == CURLE_WRITE_ERROR && answer.size() == kMaxRedirect;
  if (result != CURLE_OK && !full) {
    qCInfo(lcSubmit).noquote() << "The redirect location" << location_
                               << "could not be read:" << transfer.errorText(result);
    return std::nullopt;
  }
  return answer;
}

// Returns true only when libcurl reports success. The checks run in order: library start, handle,
// location, host and allowed list. Failing one of them returns before any of the record is sent.
bool StreamFTPToNet::upload(QByteArrayView record) {
  WaitCursor wait;
  pieces_.clear();
  say(rftp::kChecking);
  if (!internetAttemptConnect()) {
    say(rftp::kNoConnection);
    return false;
  }
  Transfer transfer(context_);
  if (!transfer) {
    messageBox(context_.text(rftp::kNoSession));
    return false;
  }
  const std::optional<QByteArray> answer = readLocation();
  const std::optional<Redirect> redirect = answer ? parseRedirect(*answer) : std::nullopt;
  if (!redirect) {
    say(rftp::kNoSite);
    return false;
  }
  say(rftp::kAttempting);
  if (redirect->host.isEmpty()) {
    messageBox(context_.text(rftp::kBadUrl));
    return false;
  }
  // The host comes from a downloaded answer, so it is compared with the service's list before a
  // connection to it is made.
  if (!serviceSettings::isUploadHostAllowed(redirect->host, serviceSettings::uploadHosts())) {
    qCWarning(lcSubmit).noquote() << "The upload host" << redirect->host
                                  << "is not in the service's upload list: nothing is sent";
    say(rftp::kNoSite);
    return false;
  }

  // Path and name are joined as they stand, so the path must end in a slash to name a folder:
  // "/in/" and "a.txt" give "/in/a.txt", but "/in" gives "/ina.txt".
  const QByteArray address = ftpAddress(redirect->host, redirect->path + remoteName_);
  // The callbacks get a pointer to this object, so it has to live until perform returns.
  UploadState state{
      record, 0, false, &pieces_, [this] { say(rftp::kSending); }, [this] { say(rftp::kSent); }};
  CURL* h = transfer.handle();
  curl_easy_setopt(h, CURLOPT_URL, address.constData());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, &readPiece);
  curl_easy_setopt(h, CURLOPT_READDATA, &state);
  curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
  curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L);
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &watchReplies);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, &state);
  // libcurl calls the debug function only in verbose mode; without this line the logon would never
  // be noticed.
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  const CURLcode result = transfer.perform();
  if (result == CURLE_OK) {
    sayText(QString());
    return true;
  }
  const QString error = transfer.errorText(result);
  qCInfo(lcSubmit).noquote() << "The upload to" << redirect->host << "failed:" << error;
  if (result == CURLE_ABORTED_BY_CALLBACK) return false;  // cancelled: the status line says so
  // Before the logon the cause goes to the status line, after it into a message box.
  if (!state.loggedOn) {
    if (error.isEmpty())
      say(rftp::kNoInternet);
    else
      sayText(error);
    return false;
  }
  messageBox(error.isEmpty() ? context_.text(rftp::kSendFailed) : error);
  return false;
}

bool submitByInternet(wizard::RegWind& wizard) {
  // Declared before the stream, which keeps a pointer to its sink, and so destroyed after it.
  StatusScope status(wizard, kStatusGapTenths);
  status.picture(kInternetIcon);
  const engine::RecordLists& record = wizard.record();
  // The text transfer (TYPE A) sends the line feeds as CR LF.
  const QByteArray text = recordText(RecordForm::Internet, record, wizard.context());
  StreamFTPToNet stream(wizard.context(), wizard.ftpRedirectLocation(),
                        uploadFileName(record.headerFields.get("PROD"), wizard.context().clock->now()),
                        &status.sink());
  const bool sent = stream.upload(text);
  // The answer carries no cause, so a cancelled upload ends with the tips too.
  if (!sent) {
    status.blank();
    showTips(wizard, Tips::Internet);
  }
  return sent;
}

}  // namespace regwizard::submit
