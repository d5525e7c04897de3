#pragma once
// conduit-run's command line.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace conduitrun {

inline constexpr char kUsage[] =
    "usage: conduit-run (--tcp PORT | --serial PATH) --root DIR --user NAME [--first-op K]\n"
    "                   --conduit LIBRARY TYPE FOLDER FILE [REMOTE CREATOR] ...\n"
    "  TYPE: 0 fast, 1 slow, 2 handheld overwrites desktop, 3 desktop overwrites handheld,\n"
    "        4 install, 5 backup, 6 do nothing, 7 profile install\n"
    "  REMOTE: the handheld database; CREATOR: its four-character creator\n";

struct ConduitSpec {
  QString library;
  int32_t syncType = 0;
  QString folder;
  QString file;
  QString remote;
  uint32_t creator = 0;
};

struct Options {
  uint16_t tcpPort = 0;
  QString serialPath;
  QString root;
  QString user;
  int32_t firstOperation = 0;
  QList<ConduitSpec> conduits;
};

// False with a reason for a bad command line. Folder, file and user names must be plain
// names that stay inside the root.
bool parse(const QStringList& args, Options* options, QString* error);

}  // namespace conduitrun
