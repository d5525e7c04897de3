#pragma once
// mail.dat: the message list between Vexlink operations, as an archive (32-bit
// little-endian numbers, archive strings in Windows-1252).
#include <QByteArray>
#include <QString>
#include <functional>

#include "mailconduit/message.h"

namespace mailconduit {

// Load results besides 0.
constexpr int kMailDatMissing = 4354;
constexpr int kMailDatUnreadable = 1;  // the file exists but cannot be read
constexpr int kMailDatDamaged = 2;     // short, or counts past its end

// Called before each message and each recipient list, to keep the link alive.
using Yield = std::function<void()>;

// The list from the bytes: the messages read before any damage are kept (appended).
// 0 or kMailDatDamaged, with *why telling where.
int readMailDat(const QByteArray& bytes, CMessageMgr& list, const Yield& yield = {}, QString* why = nullptr);
// The list's bytes: dropped messages are taken out of the list first.
QByteArray writeMailDat(CMessageMgr& list, const Yield& yield = {});

// The file: missing gives kMailDatMissing and leaves the list; otherwise the list is
// emptied and read. *why names the file and the fault.
int loadMailDat(const QString& path, CMessageMgr& list, const Yield& yield = {}, QString* why = nullptr);
// Written atomically (0600): a failed save keeps the previous file whole.
int saveMailDat(const QString& path, CMessageMgr& list, const Yield& yield = {}, QString* why = nullptr);

}  // namespace mailconduit
