#pragma once
// The handheld's side of a synchronisation: knocks on the line until the desktop
// answers, then answers the desktop's requests from the device until the end of the
// sync, the line drops or the desktop falls silent. The device's fault plan is applied:
// the Nth call of a request answers a code, the person cancels at a call, the line is
// dropped at a call, the line is held to a speed.
#include <QString>
#include <functional>
#include <memory>

#include "wire/channel.h"
#include "wire/link.h"

namespace handheld {

class Device;

struct SyncServerOptions {
  int knockIntervalMs = 250;
  int knockTotalMs = 60000;
  // Silence from the desktop after which the handheld gives up.
  int idleTimeoutMs = 120000;
  // Line speed limit in baud on top of the device's fault plan (0 = none).
  int lineSpeed = 0;
  uint8_t wakeFlags = 0;
  // A network connection: knock with the handshake, which proves the user's stored
  // password form; the frames after it are sealed and the stored form never goes out.
  bool networkHandshake = false;
  // Save the device before answering the end of the sync, and answer 0x4014 (the
  // handheld could not keep the changes) when that fails: the desktop then knows.
  bool saveAtEndOfSync = false;
  // Keep each request's changes durably before answering it (Device::keepChanges;
  // 0x4014 when that fails), as a device keeps each record as it receives it: whatever
  // cuts the sync, the handheld holds what the desktop was told it holds.
  bool saveEachChange = false;
  // Called once when the desktop has answered the knock.
  std::function<void()> onConnected;
};

class SyncServer {
 public:
  enum class Outcome {
    Completed,
    NoAnswer,
    LineDropped,
    TimedOut,
    PlannedDrop,
    Crashed,  // as planned: nothing more of the device may be kept
    BadFrames,
    Refused,
    NotSaved
  };

  SyncServer(Device& device, wire::Channel& channel, const SyncServerOptions& options = {});
  ~SyncServer();
  SyncServer(const SyncServer&) = delete;
  SyncServer& operator=(const SyncServer&) = delete;

  Outcome run();
  // What happened, in words, for the command line.
  QString describe() const;
  const wire::LinkCounters& counters() const;
  // Requests answered (each record of a read-ahead counts once).
  int callCount() const;
  // The code of the desktop's refusal (Outcome::Refused), else 0.
  uint32_t refusalCode() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace handheld
