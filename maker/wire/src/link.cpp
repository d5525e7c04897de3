/*
 * Carries framed, optionally sealed messages over a byte channel and runs both ends of a
 * request-and-answer conversation on it. LinkBase turns channel bytes into frames and back, and
 * its decoder, sealer and counters serve both ends. RequesterLink sends a request through transact
 * and waits for the answer with the same sequence number; ResponderLink knocks until it is
 * answered, then pairs receive with respond or respondError. An unreliable channel gets resends
 * after damage, a reliable one fails at once. The handshake goes hello, challenge, share, reply,
 * confirm in plain frames, and both ends start sealing right after the confirm.
 */
#include "wire/link.h"

#include <chrono>

#include "wire/payload.h"
#include "wire/seal.h"

namespace wire {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds, so less than one left gives 0, which readFrame takes as time
// up. The cap of 1 << 30 keeps the value inside an int.
int msUntil(Clock::time_point t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(qMin<qint64>(left, 1 << 30));
}

// However slowly a peer trickles a frame in, it must be whole within this much more
// than the time-out: a peer cannot keep a caller waiting for ever.
constexpr int kFrameGraceMs = 150000;

}  // namespace

// The read buffer needs no initial contents, since after a read just the n bytes it reported are
// used.
LinkBase::LinkBase(Channel* channel, const LinkOptions& options)
    : channel_(channel), options_(options), readBuffer_(65536, Qt::Uninitialized) {}

LinkBase::~LinkBase() = default;

// Appends one encoded frame to out, sealed once startSealing has run. False means the sealer
// failed, and then out already holds a frame head without a valid body, so it must not be sent.
bool LinkBase::appendOutgoing(QByteArray& out, uint8_t seq, uint8_t type, const char* payload,
                              qsizetype size) {
  if (!sealer_) {
    appendFrame(out, seq, type, payload, size);
    return true;
  }
  // Sealed straight into the frame: no copy of the plain payload.
  const qsizetype at = appendFrameHead(out, seq, type, size + FrameSealer::kOverhead);
  return sealer_->seal(seq, type, payload, size, out.data() + at);
}

// Resends of kept bytes come through here too, so the counters show traffic on the channel, not
// distinct frames. A failed write is not counted.
bool LinkBase::sendRaw(const QByteArray& bytes) {
  if (!channel_->write(bytes.constData(), bytes.size())) return false;
  counters_.bytesOut += bytes.size();
  ++counters_.framesOut;
  return true;
}

// A non-null keep receives the encoded bytes even when the write failed. The responder uses this
// to repeat an answer byte for byte later.
bool LinkBase::sendFrame(uint8_t seq, uint8_t type, const QByteArray& payload, QByteArray* keep) {
  QByteArray bytes;
  const bool ok = appendOutgoing(bytes, seq, type, payload.constData(), payload.size()) && sendRaw(bytes);
  if (keep) *keep = std::move(bytes);
  return ok;
}

// Waits for one frame, alternating between the decoder and the channel. The decoder is asked first
// because an earlier read may have brought in more than one frame. The time-out restarts as frame
// bytes arrive, up to hardLimit: with timeoutMs 1000 the deadline can move out to 151000 ms at
// most.
LinkBase::Wait LinkBase::readFrame(Frame* frame, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const auto hardLimit = deadline + std::chrono::milliseconds(kFrameGraceMs);
  auto lastByte = Clock::now();
  qint64 fed = 0;
  qint64 skippedMark = decoder_.skipped();
  bool lookedLate = false;
  for (;;) {
    FrameView view;
    const auto result = decoder_.next(&view);
    // Bytes that belong to a frame keep the wait alive; line noise does not.
    if (fed > 0 && decoder_.skipped() - skippedMark < fed) {
      // If 100 bytes were fed and the decoder skipped 40 of them, 60 were part of a frame and the
      // deadline moves. If it skipped all 100, the deadline stays.
      deadline = qMin(Clock::now() + std::chrono::milliseconds(timeoutMs), hardLimit);
    }
    fed = 0;
    skippedMark = decoder_.skipped();
    if (result == FrameDecoder::Result::Frame) {
      ++counters_.framesIn;
      frame->seq = view.seq;
      frame->type = view.type;
      if (!sealer_) {
        // Copied, because the view points into bytes the decoder holds while the Frame is handed
        // on to the caller.
        frame->payload = QByteArray(view.payload, view.size);
        return Wait::Frame;
      }
      // Opened straight out of the bytes read. A sealed frame that does not open is
      // damaged.
      if (!sealer_->open(view.seq, view.type, view.payload, view.size, &frame->payload)) {
        ++counters_.damaged;
        return Wait::Damaged;
      }
      return Wait::Frame;
    }
    if (result == FrameDecoder::Result::Damaged) {
      ++counters_.damaged;
      return Wait::Damaged;
    }
    // Even when the time is up, what has already arrived is looked at once more.
    int slice = msUntil(deadline);
    // An expired deadline still allows one read with a zero wait. If that brings bytes they are
    // decoded, and a second pass with the time still up returns Timeout, so a stream of noise
    // cannot prolong the wait.
    const bool lastLook = slice <= 0;
    if (lastLook && lookedLate) return Wait::Timeout;
    lookedLate = lastLook;
    // Short slices let the idle callback run about every 20 ms while the line is quiet, instead of
    // once after the full time-out.
    if (options_.idle) slice = qMin(slice, 20);
    // A reliable channel does not lose bytes, so a half-received frame there is just slow.
    // Elsewhere a pause of quietMs inside a frame means the rest is not coming.
    const bool partial = !channel_->reliable() && decoder_.midFrame();
    if (partial) slice = qMin(slice, options_.quietMs);
    const qsizetype n = channel_->read(readBuffer_.data(), readBuffer_.size(), slice);
    if (n < 0) return Wait::Closed;
    if (n > 0) {
      counters_.bytesIn += n;
      decoder_.feed(readBuffer_.constData(), n);
      fed = n;
      lastByte = Clock::now();
      continue;
    }
    if (lastLook) return Wait::Timeout;
    if (partial && Clock::now() - lastByte >= std::chrono::milliseconds(options_.quietMs)) {
      // A frame cut off in the middle: its length or its end was lost.
      decoder_.clear();
      ++counters_.damaged;
      return Wait::Damaged;
    }
    if (options_.idle) options_.idle();
  }
}

// Drops the half-read frame and everything still arriving, until the line has been quiet for
// quietMs or timeoutMs has passed. The bytes are counted but not decoded, so the tail of a damaged
// frame is not mistaken for new frames.
void LinkBase::flushInput() {
  decoder_.clear();
  const auto limit = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
  while (Clock::now() < limit) {
    const qsizetype n = channel_->read(readBuffer_.data(), readBuffer_.size(), options_.quietMs);
    if (n <= 0) return;
    counters_.bytesIn += n;
  }
}

// ---------------------------------------------------------------- RequesterLink

int32_t RequesterLink::fail(int32_t code) {
  // The code sticks: later calls to transact return it at once without touching the channel.
  failure_ = code;
  return code;
}

// Keeps an earlier failure, which says more about the cause than kLost does.
void RequesterLink::shutDown() {
  if (!failure_) failure_ = linkerr::kLost;
}

// Returns 0 with the answer's payload, the peer's own error code, or a link error. A peer error
// leaves the link usable, while a link error goes through fail and ends it. The resend count is
// shared by Naks, damage and time-outs, so a mix of them still stops at maxResends.
int32_t RequesterLink::transact(uint8_t command, const QByteArray& payload, QByteArray* response) {
  if (failure_) return failure_;
  // Runs from 1 to 255 and then back to 1. Zero is left out because handshake, Nak and control
  // frames carry it.
  seq_ = seq_ == 255 ? 1 : static_cast<uint8_t>(seq_ + 1);
  QByteArray request;
  if (!appendOutgoing(request, seq_, command, payload.constData(), payload.size()) || !sendRaw(request))
    return fail(linkerr::kLost);

  const bool serial = !channel_->reliable();
  // On a serial line silence means a lost frame as often as a gone peer: ask again a few
  // times within the time-out before giving up.
  const int waitMs = serial ? qMax(300, options_.timeoutMs / (options_.maxResends + 1)) : options_.timeoutMs;
  auto giveUp = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
  int resends = 0;
  int strays = 0;
  for (;;) {
    Frame f;
    switch (readFrame(&f, qMin(waitMs, qMax(1, msUntil(giveUp))))) {
      case Wait::Frame:
        // Any whole frame shows that the peer is alive, so the overall time-out starts again.
        giveUp = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
        // The sequence number must match too, or a late answer to an earlier request would be
        // taken for this one.
        if ((f.type == frametype::kOk || f.type == frametype::kError) && f.seq == seq_) {
          if (f.type == frametype::kOk) {
            if (response) *response = std::move(f.payload);
            return 0;
          }
          PayloadReader r(f.payload);
          const uint32_t code = r.u32();
          // An error frame holds exactly one u32. Code 0 is rejected because the caller would read
          // it as success.
          if (!r.ok() || !r.atEnd() || code == 0) return fail(linkerr::kBadFrame);
          return static_cast<int32_t>(code);
        }
        if (f.type == frametype::kNak) {
          if (++resends > options_.maxResends) return fail(serial ? linkerr::kNoisyLine : linkerr::kBadFrame);
          ++counters_.resends;
          // The same bytes go out again under the same sequence number, which is how the responder
          // recognises a request it has already answered.
          if (!sendRaw(request)) return fail(linkerr::kLost);
          continue;
        }
        if (f.type == frametype::kCancel) {
          // A cancel does not end the exchange: it is noted in relayCancel_ and the answer is
          // still awaited.
          relayCancel_ = true;
          continue;
        }
        // Stray knocks and late answers to earlier requests are passed over, but a peer
        // that sends nothing else is broken.
        if (++strays > 256) return fail(linkerr::kBadFrame);
        continue;
      case Wait::Damaged:
        if (!serial) return fail(linkerr::kBadFrame);
        // Must come before the Nak: flushing afterwards could throw away the repeated answer.
        flushInput();
        if (++resends > options_.maxResends) return fail(linkerr::kNoisyLine);
        ++counters_.resends;
        if (!sendFrame(seq_, frametype::kNak, {})) return fail(linkerr::kLost);
        continue;
      case Wait::Timeout:
        // On a reliable channel the first time-out is final. On a serial line the request is
        // repeated, and if just the answer was lost, the responder replays it without doing the
        // work twice.
        if (!serial || Clock::now() >= giveUp || ++resends > options_.maxResends) return fail(linkerr::kLost);
        ++counters_.resends;
        if (!sendRaw(request)) return fail(linkerr::kLost);
        continue;
      case Wait::Closed:
        return fail(linkerr::kLost);
    }
  }
}

// ---------------------------------------------------------------- handshake

void LinkBase::startSealing(std::unique_ptr<FrameSealer> sealer, LinkAuth auth) {
  // Takes effect for both directions at once, so it must run at the same point of the conversation
  // on both ends. Sealed payloads are longer by kOverhead, hence the higher limit, and the frame
  // check is dropped because the seal's tag already detects damage.
  sealer_ = std::move(sealer);
  auth_ = auth;
  decoder_.setMaxPayload(kMaxPayload + FrameSealer::kOverhead);
  decoder_.setCheck(FrameCheck::None);
}

void LinkBase::sendRefusal(uint32_t code, const QByteArray& reason) {
  // The result is ignored, since the handshake is being given up whether or not the peer hears
  // why.
  sendFrame(0, frametype::kRefuse, encodeRefusal({code, reason}));
}

// Returns 0 for a frame whose type the caller must still check, otherwise a link error or the code
// from the peer's refusal, with its details in refusal. Silence and a closed channel both become
// kLost.
int32_t LinkBase::readHandshakeFrame(Frame* frame, int timeoutMs, RefusalMsg* refusal) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (int knocks = 0;; ++knocks) {
    switch (readFrame(frame, qMax(1, msUntil(until)))) {
      case Wait::Frame:
        break;
      case Wait::Damaged:
        return linkerr::kBadFrame;
      case Wait::Timeout:
      case Wait::Closed:
        return linkerr::kLost;
    }
    // Knocks sent before the challenge arrived are still coming in.
    if (frame->type == frametype::kHello && knocks < 256) continue;
    if (frame->type != frametype::kRefuse) return 0;
    if (!decodeRefusal(frame->payload, refusal)) return linkerr::kBadFrame;
    return static_cast<int32_t>(refusal->code);
  }
}

// First half of the requester's handshake, from a hello already received to the peer's share.
// finishHandshake continues with the same handshake object once the password input is at hand.
int32_t RequesterLink::openHandshake(DesktopHandshake& handshake, const QByteArray& helloPayload,
                                     int waitMs) {
  if (const int32_t r = handshake.takeHello(helloPayload))
    return refuse(r, r == linkerr::kVersion ? "another protocol version" : "the hello does not add up");
  hello_ = handshake.hello();
  if (!sendFrame(0, frametype::kChallenge, handshake.challenge())) return fail(linkerr::kLost);
  Frame f;
  RefusalMsg refusal;
  // Nothing is sent back here: the peer has refused, gone silent or sent something unreadable.
  if (const int32_t r = readHandshakeFrame(&f, waitMs, &refusal)) return fail(r);
  if (f.type != frametype::kShare || handshake.takeShare(f.payload) != 0)
    return refuse(linkerr::kBadFrame, "the handheld did not send its share");
  return 0;
}

// Proves the password both ways: the reply carries this side's proof and the confirm the peer's.
// Sealing starts after the confirm has been checked, so no request goes out sealed to an unproven
// peer.
int32_t RequesterLink::finishHandshake(DesktopHandshake& handshake, const QByteArray& passwordInput,
                                       LinkAuth auth, int waitMs) {
  if (failure_) return failure_;
  hello_ = handshake.hello();
  const QByteArray reply = handshake.reply(passwordInput);
  if (reply.isEmpty()) return refuse(linkerr::kBadFrame, "the handheld's share is no key");
  if (!sendFrame(0, frametype::kReply, reply)) return fail(linkerr::kLost);
  Frame f;
  RefusalMsg refusal;
  if (const int32_t r = readHandshakeFrame(&f, waitMs, &refusal)) return fail(r);
  if (f.type != frametype::kConfirm) return refuse(linkerr::kBadFrame, "the handheld did not confirm");
  if (const int32_t r = handshake.takeConfirm(f.payload))
    return refuse(r, r == linkerr::kNotProven ? "the password does not match" : "a broken confirmation");
  startSealing(handshake.takeSealer(), auth);
  return 0;
}

// For a handshake completed elsewhere: sends nothing, takes over the sealer and seals from the
// next frame on.
void RequesterLink::adoptHandshake(std::unique_ptr<FrameSealer> sealer, LinkAuth auth,
                                   const HelloMsg& hello) {
  hello_ = hello;
  startSealing(std::move(sealer), auth);
}

int32_t RequesterLink::refuse(int32_t code, const QByteArray& reason) {
  // Tested before fail sets failure_, so the peer is told of a first failure but not of one that
  // follows on a link already given up.
  if (!failure_) sendRefusal(static_cast<uint32_t>(code), reason);
  return fail(code);
}

// ---------------------------------------------------------------- ResponderLink

ResponderLink::Status ResponderLink::repeatUntilAnswered(uint8_t type, const QByteArray& payload,
                                                         int intervalMs, int totalMs,
                                                         const std::function<bool(Frame&)>& answered) {
  // Sends the frame every intervalMs and listens in between, until answered accepts a frame. With
  // intervalMs 1000 and totalMs 5000 it goes out up to five times. Status::Request stands for
  // "answered" here, even if the frame was no request.
  const auto until = Clock::now() + std::chrono::milliseconds(totalMs);
  while (Clock::now() < until) {
    if (!sendFrame(0, type, payload)) return Status::Closed;
    const auto next = qMin(until, Clock::now() + std::chrono::milliseconds(intervalMs));
    while (Clock::now() < next) {
      Frame f;
      switch (readFrame(&f, qMax(1, msUntil(next)))) {
        case Wait::Frame:
          if (answered(f)) return Status::Request;
          break;
        case Wait::Damaged:
          if (channel_->reliable()) return Status::BadFrame;
          flushInput();
          break;
        case Wait::Timeout:
          break;
        case Wait::Closed:
          return Status::Closed;
      }
    }
  }
  return Status::Timeout;
}

// The hello is two bytes, protocol version and flags. A request counts as an answer as well as the
// acknowledgement does, so a lost acknowledgement does no harm; that request is kept in pending_
// for the next receive.
ResponderLink::Status ResponderLink::knock(uint8_t flags, int intervalMs, int totalMs) {
  QByteArray hello;
  hello.append(static_cast<char>(kProtocolVersion));
  hello.append(static_cast<char>(flags));
  return repeatUntilAnswered(frametype::kWakeUp, hello, intervalMs, totalMs, [this](Frame& f) {
    if (f.type == frametype::kWakeUpAck) {
      connected_ = true;
      return true;
    }
    if (frametype::isRequest(f.type)) {
      connected_ = true;
      pending_ = std::move(f);
      havePending_ = true;
      return true;
    }
    return false;
  });
}

// Responder's side of the handshake. Status::Request means sealing is on; after Status::Refused,
// refusal says why, whichever side refused.
ResponderLink::Status ResponderLink::knockWithHandshake(const LinkIdentity& identity, uint8_t flags,
                                                        int intervalMs, int totalMs, int answerWaitMs,
                                                        RefusalMsg* refusal) {
  *refusal = {};
  HandheldHandshake handshake(identity, flags);
  Frame answer;
  const Status knocked =
      repeatUntilAnswered(frametype::kHello, handshake.hello(), intervalMs, totalMs, [&](Frame& f) {
        // Any frame stops the knocking, and its type is judged below, so a refusal or an
        // unexpected answer is reported instead of being knocked over.
        answer = std::move(f);
        return true;
      });
  if (knocked != Status::Request) return knocked;
  // Refuses on this side: the desktop hears why, the caller too.
  auto refuse = [&](int32_t code, const char* why) {
    refusal->code = static_cast<uint32_t>(code);
    refusal->reason = why;
    sendRefusal(refusal->code, refusal->reason);
    return Status::Refused;
  };
  if (answer.type == frametype::kRefuse) {
    // An unreadable refusal still counts as one, with kBadFrame as its code.
    if (!decodeRefusal(answer.payload, refusal)) *refusal = {static_cast<uint32_t>(linkerr::kBadFrame), {}};
    return Status::Refused;
  }
  if (answer.type != frametype::kChallenge)
    return refuse(linkerr::kBadFrame, "the desktop did not answer with the network handshake");
  QByteArray share;
  if (const int32_t r = handshake.takeChallenge(answer.payload, &share))
    return refuse(r, r == linkerr::kVersion ? "another protocol version" : "a broken challenge");
  connected_ = true;
  if (!sendFrame(0, frametype::kShare, share)) return Status::Closed;

  Frame f;
  const int32_t got = readHandshakeFrame(&f, answerWaitMs, refusal);
  if (got == linkerr::kLost) return Status::Closed;
  // refusal was cleared at the start, so a code in it now means the peer refused; without one the
  // frame itself was bad.
  if (got != 0) return refusal->code != 0 ? Status::Refused : Status::BadFrame;
  if (f.type != frametype::kReply)
    return refuse(linkerr::kBadFrame, "the desktop did not reply to the share");
  QByteArray confirm;
  if (const int32_t r = handshake.takeReply(f.payload, &confirm))
    return refuse(r, r == linkerr::kNotProven ? "the desktop does not hold the password" : "a broken reply");
  if (!sendFrame(0, frametype::kConfirm, confirm)) return Status::Closed;
  // The confirm has to leave in plain form first, because the requester starts sealing after
  // reading it.
  startSealing(handshake.takeSealer(), handshake.auth());
  return Status::Request;
}

// Returns the next new request and remembers its sequence number for respond. Repeats, Naks and
// strays are dealt with inside the loop. More than 64 of them in one call, or more than 16 damaged
// frames, give BadFrame.
ResponderLink::Status ResponderLink::receive(Frame* request, int idleMs) {
  if (havePending_) {
    havePending_ = false;
    *request = std::move(pending_);
  } else {
    int damagedRun = 0;
    int strays = 0;
    for (;;) {
      Frame f;
      const Wait w = readFrame(&f, idleMs);
      if (w == Wait::Timeout) return Status::Timeout;
      if (w == Wait::Closed) return Status::Closed;
      if (w == Wait::Damaged) {
        if (channel_->reliable() || ++damagedRun > 16) return Status::BadFrame;
        flushInput();
        if (!sendFrame(0, frametype::kNak, {})) return Status::Closed;
        continue;
      }
      if (frametype::isRequest(f.type)) {
        connected_ = true;
        if (f.seq == lastSeq_ && !lastResponse_.isEmpty()) {
          // The desktop did not get our answer: the same again, not done twice.
          if (++strays > 64) return Status::BadFrame;
          ++counters_.resends;
          if (!sendRaw(lastResponse_)) return Status::Closed;
          continue;
        }
        *request = std::move(f);
        break;
      }
      if (++strays > 64) return Status::BadFrame;
      if (f.type == frametype::kNak) {
        ++counters_.resends;
        // A Nak can arrive before anything has been answered; then there is nothing to repeat.
        if (!lastResponse_.isEmpty() && !sendRaw(lastResponse_)) return Status::Closed;
      } else if (f.type == frametype::kWakeUpAck) {
        connected_ = true;
      }
    }
  }
  currentSeq_ = request->seq;
  return Status::Request;
}

// Call after receive, which sets currentSeq_. Recording it in lastSeq_ together with the kept
// frame lets receive replay this answer if the same request comes again.
bool ResponderLink::respond(const QByteArray& payload) {
  lastSeq_ = currentSeq_;
  return sendFrame(static_cast<uint8_t>(currentSeq_), frametype::kOk, payload, &lastResponse_);
}

// The code must not be 0, which transact treats as a bad frame. Error answers are kept for replay
// just as good ones are.
bool ResponderLink::respondError(uint32_t code) {
  PayloadWriter w;
  w.u32(code);
  lastSeq_ = currentSeq_;
  return sendFrame(static_cast<uint8_t>(currentSeq_), frametype::kError, w.take(), &lastResponse_);
}

// Control frames are not kept: a Nak that follows one brings back the last response instead.
bool ResponderLink::sendControl(uint8_t type, const QByteArray& payload) {
  return sendFrame(0, type, payload);
}

}  // namespace wire
