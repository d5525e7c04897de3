// orvo-handheld: the simulated handheld on the command line. Every command works on a
// device folder given with --device (or ORVO_HANDHELD_DEVICE).
#include <QCoreApplication>

#include "cli.h"
#include "handheld/sync_command.h"

namespace {

const char* const kHelp = R"(usage: orvo-handheld --device FOLDER COMMAND [ARGUMENTS]

The device:
  create [--name USER] [--id N] [--rom X.Y] [--os X.Y] [--product X.Y]
         [--second-card] [--log-capacity BYTES] [--clock SECONDS] [--no-network]
  info
  set-user [--name USER] [--id N] [--last-pc N] [--last-sync SECONDS]
  set-password                 reads the password from standard input (empty: none)
  set-version [--rom X.Y] [--os X.Y] [--product X.Y]
  set-clock fixed SECONDS | set-clock host [OFFSET]
  set-log-capacity BYTES | log | clear-log
  set-network [--peerhop on|off] [--primary NAME] [--address A] [--mask M]
  set-feature CREATOR NUMBER VALUE | remove-feature CREATOR NUMBER
Databases (--card N picks card 1):
  list
  db-create NAME --creator CCCC [--type TTTT] [--resource] [--rom] [--card N]
            [--backup] [--never-sync] [--version N]
  db-delete NAME | set-db NAME [--backup on|off] [--never-sync on|off] [--version N]
Records and categories, as a person changes them on the handheld:
  records DB | categories DB
  add DB TEXT [--category C] [--secret]      (or --hex HEX instead of TEXT)
  edit DB ID TEXT | delete DB ID | archive DB ID
  set-category DB ID C | set-secret DB ID on|off
  add-resource DB TYPE ID TEXT
  category-add DB NAME | category-rename DB C NAME | category-delete DB C
Mail and application preferences:
  mail-add DB --subject S --from F [--to T --cc C --bcc B --body B --read --signature
           --date "YYYY-MM-DD HH:MM" --priority 0-2 --category C]   (category 1, the outbox, by default)
  mail-show DB                 each record's category, attributes, date, flags and eight texts
  pref-set CREATOR ID (TEXT | --hex HEX) | pref-show CREATOR ID
Faults for the next synchronisations:
  faults | fault-clear | set-baud RATE
  fault-add answer REQUEST NTH CODE | fault-add cancel|drop REQUEST NTH
Synchronising:
  sync ...                     press the sync button (sync --help for its options)
)";

}  // namespace

int main(int argc, char** argv) {
  // QCoreApplication has to exist before arguments() is called, and it takes care of decoding the
  // command line.
  QCoreApplication app(argc, argv);
  QStringList words = app.arguments().mid(1);
  // The environment gives the default folder. A --device option read below replaces it, and the
  // last one given wins.
  QString folder = qEnvironmentVariable("ORVO_HANDHELD_DEVICE");
  // Only options before the command are taken here. In "--device hh add Memo --hex 41" the loop
  // takes the first two words and stops at "add", so --hex is left for the command to parse.
  while (!words.isEmpty() && words.first().startsWith("-")) {
    const QString w = words.takeFirst();
    if (w == "--help" || w == "-h") {
      fputs(kHelp, stdout);
      return cli::kOk;
    }
    if (w == "--device" || w == "-d") {
      // takeFirst needs a list that is not empty, so a trailing --device is caught first and does
      // not fall back to the environment's folder.
      if (words.isEmpty()) return cli::usage(QStringLiteral("%1 needs the device folder").arg(w));
      folder = words.takeFirst();
    } else {
      return cli::usage(QStringLiteral("unknown option %1 (see --help)").arg(w));
    }
  }
  if (words.isEmpty()) {
    // Without a command the help goes to standard error with a usage exit code; when asked for
    // with --help it goes to standard output with success.
    fputs(kHelp, stderr);
    return cli::kUsage;
  }
  if (folder.isEmpty()) return cli::usage("no device folder: give --device FOLDER");
  const QString command = words.takeFirst();
  // This must come before openDevice, since the folder holds no device yet.
  if (command == "create") return cli::createDevice(folder, words);

  // openDevice prints the reason itself. As it runs before the command is looked up, a misspelt
  // command on a missing device is reported as a missing device.
  auto device = cli::openDevice(folder);
  if (!device) return cli::kFailed;
  if (command == "sync") return handheld::runSyncCommand(words, *device);
  bool known = false;
  // Each handler sets known to tell whether the command is its own, and its result counts only
  // then. A usage error from a handler that knows the command therefore ends the chain.
  int result = cli::deviceCommand(*device, command, words, &known);
  if (!known) result = cli::databaseCommand(*device, command, words, &known);
  if (!known) result = cli::recordCommand(*device, command, words, &known);
  if (!known) result = cli::mailCommand(*device, command, words, &known);
  if (!known) result = cli::faultCommand(*device, command, words, &known);
  if (!known) return cli::usage(QStringLiteral("unknown command %1 (see --help)").arg(command));
  return result;
}
