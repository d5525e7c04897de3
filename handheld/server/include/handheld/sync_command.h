#pragma once
// "orvo-handheld sync ...": press the sync button. Connects over a serial device or a
// pseudo-terminal, a modem line or TCP, knocks until the desktop answers and then
// answers the desktop's requests from the device until the end of the sync, applying the
// device's fault plan. The device is saved before the end of the sync is answered (a
// failure to save is answered to the desktop), and after a failed sync too: what the
// desktop changed before the line dropped stays changed, as on a real handheld.
//
// args are the words after "sync":
//   --serial PATH          a serial device or the slave side of a pseudo-terminal
//   --pty                  make a pseudo-terminal; its slave path is printed as
//                          "pty: PATH" on standard output for the desktop to open
//   --modem answer         on the serial line, play the desktop's modem: answer AT
//                          commands with OK, ring, and connect when answered (ATA)
//   --modem dial:NUMBER    on the serial line, dial out through a modem (ATDT) and wait
//                          for CONNECT
//   --tcp HOST:PORT        connect to the desktop's network transport (the connection
//                          opens with the handshake that proves the user's password)
//   --from ADDRESS         with --tcp: connect from this local address
//   --baud N               speed of the serial line (default 115200)
//   --line-speed N         limit the line to N baud in both directions (also set by the
//                          device's fault plan)
//   --wait SECONDS         how long to knock before giving up (default 60)
//   --timeout SECONDS      silence from the desktop that ends the sync (default 120)
// Returns the process exit code: 0 after a completed end of sync, 1 when the sync did
// not complete (line dropped, time-out, fault plan, refused, not saved), 2 for a bad
// command line.
#include <QStringList>

namespace handheld {

class Device;

int runSyncCommand(const QStringList& args, Device& device);

}  // namespace handheld
