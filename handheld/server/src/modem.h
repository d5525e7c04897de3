#pragma once
// The modem part of a sync over a modem line, as the handheld's side plays it.
#include <QByteArray>
#include <QString>

#include "wire/channel.h"

namespace handheld {

// Plays the desktop's modem on this line: answers AT commands with OK, rings every two
// seconds and connects when the desktop answers the ring (ATA). True once connected.
bool playAnsweringModem(wire::Channel& line, int waitMs, QString* why);
// After the sync: the modem reports the lost carrier and goes back to commands.
void hangUpAsModem(wire::Channel& line);
// Dials out through a modem on this line (AT, then ATDT number) and waits for CONNECT.
bool dialThroughModem(wire::Channel& line, const QByteArray& number, int waitMs, QString* why);

}  // namespace handheld
