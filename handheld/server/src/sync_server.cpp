/*
 * Runs one sync from the handheld's side: it knocks until the desktop answers, then takes one
 * request at a time until the sync ends or the line fails. run() receives a frame, handle() counts
 * it in the fault plan and offers it to the request families in turn, and the resulting Answer
 * tells run() whether to reply, report an error or drop the line. Cancelling, write grants,
 * next-read batches and delayed drops are state that one request leaves for the next. The outcome
 * run() stores is what describe() and refusalCode() read afterwards.
 */
#include <QElapsedTimer>

#include "server_p.h"
#include "wire/commands.h"
#include "wire/frame.h"

namespace handheld {

// The device is held by reference and the channel by pointer, so both must outlive the server; the
// options are copied.
SyncServer::SyncServer(Device& device, wire::Channel& channel, const SyncServerOptions& options)
    : d(std::make_unique<Impl>(device, channel, options)) {}

// Defined here because destroying the unique_ptr needs the complete Impl.
SyncServer::~SyncServer() = default;

const wire::LinkCounters& SyncServer::counters() const {
  // Gives the returned reference something to point at before run() has made the link.
  static const wire::LinkCounters none;
  return d->link ? d->link->counters() : none;
}

int SyncServer::callCount() const { return d->calls; }

uint32_t SyncServer::refusalCode() const { return d->outcome == Outcome::Refused ? d->refusal.code : 0; }

// Every call counts, whether or not a fault fires, so callers must call it exactly once for each
// call they stand for.
quint32 SyncServer::Impl::fault(const char* request) {
  ++calls;
  const FaultAction action = tracker.onRequest(QString::fromLatin1(request));
  switch (action.kind) {
    case FaultAction::Kind::None:
      return 0;
    case FaultAction::Kind::Answer:
      return action.code;
    case FaultAction::Kind::Cancel:
      // Outlasts this request: handle() refuses everything but the end of the sync from now on.
      cancelled = true;
      return code::kHandheldCancelled;
    case FaultAction::Kind::Drop:
      return kDropLine;
    case FaultAction::Kind::Crash:
      return kCrash;
  }
  return 0;
}

int SyncServer::Impl::callsBeforeFault(const QString& request) const {
  int left = 0x7FFFFFFF;
  // Each fault fires once, when its request's count reaches its number.
  for (const Fault& f : plan.faults) {
    // A fault planned for "*" applies to any request and is measured against its own count, not
    // this request's.
    if (f.request != request && f.request != QLatin1String("*")) continue;
    const int done = tracker.callCount(f.request);
    if (done >= f.nth) continue;
    // A fault on call 3 with none made yet leaves 2 calls free. The nearest fault decides, and
    // without one the result stays at the largest int.
    left = qMin(left, f.nth - 1 - done);
  }
  return left;
}

// The checks run in a fixed order: unknown types are refused before anything is counted, and
// leftovers of the previous request are cleared before this one is served.
Answer SyncServer::Impl::handle(uint8_t type, const QByteArray& payload) {
  const char* name = wire::cmd::callName(type);
  if (!name) return Answer::error(code::kNotSupported);
  // After the person cancelled, the handheld only takes the end of the sync.
  if (cancelled && type != wire::cmd::kEndOfSync) return Answer::error(code::kHandheldCancelled);
  // A grant holds only while nothing but its writes comes in.
  if (type != wire::cmd::kWriteRecords) grant.active = false;
  // Next-read records can be given back only by the request right after them.
  if (type != wire::cmd::kHandBackNext) nextBatch.active = false;
  // Reads ahead and batched writes count each record themselves; a grant request and a
  // hand-back are no calls of their own.
  if (type != wire::cmd::kReadRecordAt && type != wire::cmd::kReadResourceAt &&
      type != wire::cmd::kWriteRecords && type != wire::cmd::kReserveWrites &&
      type != wire::cmd::kHandBackNext) {
    // A planned fault takes the place of the request, which then changes nothing in the databases.
    const quint32 f = fault(name);
    if (f == kDropLine || f == kCrash) {
      Answer a;
      a.drop = true;
      a.crash = f == kCrash;
      return a;
    }
    if (f != 0) return Answer::error(f);
  }
  wire::PayloadReader r(payload);
  bool known = false;
  // Each family clears known for a type that is not its own, and the reader then passes unread to
  // the next.
  Answer a = infoRequest(type, r, &known);
  if (!known) a = dbRequest(type, r, &known);
  if (!known) a = recordRequest(type, r, &known);
  if (!known) return Answer::error(code::kNotSupported);
  // A request whose fields do not add up is refused, whatever it asked.
  if (!r.ok() || !r.atEnd()) return Answer::error(code::kBadArgument);
  return a;
}

SyncServer::Outcome SyncServer::run() {
  wire::Channel* line = d->channel;
  d->plan = d->device.faults();
  d->tracker = FaultTracker(d->plan);
  // A line speed given in the options wins over the fault plan's limit; with neither above 0 the
  // line is not slowed.
  const int baud = d->options.lineSpeed > 0 ? d->options.lineSpeed : d->tracker.baudLimit();
  if (baud > 0) {
    d->throttle = std::make_unique<wire::ThrottledChannel>(line, baud);
    // From here on the link, the close and the reliability test all use the throttled channel.
    line = d->throttle.get();
  }
  wire::LinkOptions linkOptions;
  linkOptions.timeoutMs = d->options.idleTimeoutMs;
  d->link = std::make_unique<wire::ResponderLink>(line, linkOptions);

  if (d->options.networkHandshake) {
    const UserBlock user = d->device.user();
    const wire::LinkIdentity identity{user.name, user.userId, user.password};
    // The handshake can tell a refusal, bad frames, silence and a closed line apart, while the
    // plain knock below reports each failure as NoAnswer.
    switch (d->link->knockWithHandshake(identity, d->options.wakeFlags, d->options.knockIntervalMs,
                                        d->options.knockTotalMs, d->options.idleTimeoutMs, &d->refusal)) {
      case wire::ResponderLink::Status::Request:
        break;
      case wire::ResponderLink::Status::Refused:
        d->outcome = Outcome::Refused;
        return d->outcome;
      case wire::ResponderLink::Status::BadFrame:
        d->outcome = Outcome::BadFrames;
        return d->outcome;
      case wire::ResponderLink::Status::Timeout:
        d->outcome = Outcome::NoAnswer;
        return d->outcome;
      case wire::ResponderLink::Status::Closed:
        d->outcome = Outcome::LineDropped;
        return d->outcome;
    }
  } else if (d->link->knock(d->options.wakeFlags, d->options.knockIntervalMs, d->options.knockTotalMs) !=
             wire::ResponderLink::Status::Request) {
    d->outcome = Outcome::NoAnswer;
    return d->outcome;
  }
  // Called only once the desktop has answered; on a pseudo-terminal this is where the command lets
  // go of its slave side.
  if (d->options.onConnected) d->options.onConnected();

  for (;;) {
    wire::Frame request;
    const auto status = d->link->receive(&request, d->options.idleTimeoutMs);
    if (status == wire::ResponderLink::Status::Timeout) {
      d->outcome = Outcome::TimedOut;
      break;
    }
    if (status == wire::ResponderLink::Status::Closed) {
      d->outcome = Outcome::LineDropped;
      break;
    }
    if (status == wire::ResponderLink::Status::BadFrame) {
      d->outcome = Outcome::BadFrames;
      break;
    }
    // After a read-ahead that met a planned drop, this request is neither handled nor counted: the
    // line just dies.
    Answer a = d->dropAtNextRequest ? Answer{0, {}, false, true} : d->handle(request.type, request.payload);
    // Changes are kept before the reply goes out, so the desktop never hears of success for a
    // change that could not be kept. A dropped answer skips this, which is how a crash keeps
    // nothing more.
    if (d->options.saveEachChange && !a.drop && !a.endOfSync && !d->device.keepChanges(&d->saveError)) {
      a = Answer::error(code::kInsufficientSpace);
    }
    if (a.drop) {
      line->close();
      d->outcome = a.crash ? Outcome::Crashed : Outcome::PlannedDrop;
      break;
    }
    const bool sent = a.code == 0 ? d->link->respond(a.payload) : d->link->respondError(a.code);
    if (!sent) {
      d->outcome = Outcome::LineDropped;
      break;
    }
    if (a.endOfSync) {
      // The end of the sync is answered either way; a save error only shows in the outcome.
      d->outcome = d->saveError.isEmpty() ? Outcome::Completed : Outcome::NotSaved;
      // On a serial line the answer may be damaged: stay a moment for a repeat request.
      if (!line->reliable()) {
        wire::Frame late;
        d->link->receive(&late, 300);
      }
      break;
    }
  }
  // The early returns above need no such clearing, as no request has been handled by then.
  d->handles.clear();
  return d->outcome;
}

QString SyncServer::describe() const {
  switch (d->outcome) {
    case Outcome::Completed:
      return QStringLiteral("end of sync, status %1").arg(d->endStatus);
    case Outcome::NoAnswer:
      return QStringLiteral("the desktop did not answer");
    case Outcome::LineDropped:
      return QStringLiteral("the line was dropped");
    case Outcome::TimedOut:
      return QStringLiteral("the desktop stopped talking");
    case Outcome::PlannedDrop:
      return QStringLiteral("the line was dropped as the fault plan says");
    case Outcome::Crashed:
      return QStringLiteral("the handheld crashed as the fault plan says");
    case Outcome::BadFrames:
      return QStringLiteral("the desktop sent frames that break the protocol");
    case Outcome::NotSaved:
      return QStringLiteral("end of sync, but the device could not be saved: %1").arg(d->saveError);
    case Outcome::Refused:
      // The code is padded to eight hex digits, so 0x12 reads as 0x00000012.
      return QStringLiteral("the connection was refused: %1 (0x%2)")
          .arg(QString::fromLatin1(d->refusal.reason))
          .arg(d->refusal.code, 8, 16, QLatin1Char('0'));
  }
  return {};
}

}  // namespace handheld
