// condreg: registers, lists and removes the desktop modules, conduits, application
// entries and install handlers of the conduit registry, for a person or a set-up script.
#include "conduitreg/registry.h"
#include "instqueue/installers.h"
#include "orvocmn/support.h"
#include "platform/logtext.h"
#include "platform/settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

namespace {

// One buffered stream for the whole program, made on first use. Text may sit in the buffer until a
// flush, which main does at the end.
QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}
QTextStream& err() {
  static QTextStream s(stderr);
  return s;
}

// The single help text. The option descriptions given to the parsers are empty, so a new option
// has to be described here by hand.
const char kUsage[] =
    "Usage:\n"
    "  condreg list\n"
    "  condreg add conduit CRTR --library FILE [--kind 0|1] [--program FILE] [--directory NAME]\n"
    "          [--name TEXT] [--priority 0-4] [--local-file NAME] [--handheld-db NAME]\n"
    "          [--info TEXT] [--arguments TEXT] [--unlisted]\n"
    "  condreg add module CRTR --library FILE --directory NAME --data-file NAME\n"
    "  condreg add installer NAME --library FILE [--folder NAME] [--filter TEXT] [--area CODE]\n"
    "          [--creator CRTR|NUMBER]\n"
    "  condreg remove conduit|module|installer CRTR|NAME\n"
    "  condreg backup FILE | --none\n"
    "  condreg set SECTION NAME TEXT | condreg set SECTION NAME --number N\n"
    "CRTR is the creator's four characters. Kind 0 is a conduit, kind 1 an application entry\n"
    "(started from the desktop's launcher with --program and --arguments, where %USERNAME% and\n"
    "%USERPATH% stand for the user). An entry registered again is replaced in its place.\n"
    "set writes one value of the desktop's settings as a set-up script does (Core Path: the\n"
    "desktop root; Setup NewUser: the first user, made by the first program that starts).\n"
    "Its SECTION is a section of the desktop's key (Software\\Tredmark\\Skiff Desktop); a\n"
    "SECTION that starts with \"Software\\\" or with \"\\\" names a key from the top of the\n"
    "settings instead (\"\\Mail\" is the key Mail), for the settings of other programs:\n"
    "  condreg set 'Software\\QuillonTech\\Enrolmaster\\Modem' Port /dev/ttyS0\n";

// For a command that is put wrongly: the reason, when there is one, and the whole help go to
// stderr. It returns the exit code 1, so a command can end with "return usage(...)".
int usage(const QString& why = {}) {
  if (!why.isEmpty()) err() << "condreg: " << why << "\n";
  err() << kUsage;
  err().flush();
  return 1;
}

// Help that was asked for is a success: stdout and exit code 0, unlike usage.
int help() {
  out() << kUsage;
  out().flush();
  return 0;
}

// For a well-formed command whose values or effect fail: the reason alone, without the help, and
// exit code 1.
int refuse(const QString& why) {
  err() << "condreg: " << why << "\n";
  err().flush();
  return 1;
}

// An existing file, as an absolute path.
bool existingFile(const QString& given, const char* what, QString* path, QString* why) {
  // The path is made absolute because a relative one would mean another file to a program started
  // in a different directory. A directory is refused too, and *path is left alone on failure.
  const QFileInfo f(given);
  if (!f.isFile()) {
    *why = QStringLiteral("the %1 %2 does not exist or is not a file").arg(QString::fromLatin1(what), given);
    return false;
  }
  *path = f.absoluteFilePath();
  return true;
}

// A 32-bit number as the registry keeps it (from -2147483648 up to 4294967295, which
// reads back as -1). Empty when it is one; otherwise why not, naming `what`.
QString parseInt(const QString& text, const QString& what, int32_t* value) {
  bool ok = false;
  // Parsed in 64 bits, so that the signed and the unsigned 32-bit range both fit before the check.
  // *value is written on success only.
  const long long v = text.toLongLong(&ok, 10);
  if (!ok) {
    // Digits that do not fit even 64 bits are still a number, just too large.
    static const QRegularExpression digits(QStringLiteral("^\\s*[-+]?[0-9]+\\s*$"));
    // Tells two failures apart: "12x" is not a number, while twenty nines in a row are digits and
    // fall through to the range message.
    if (!digits.match(text).hasMatch())
      return QStringLiteral("the %1 must be a number, not \"%2\"").arg(what, text);
  }
  // A failed conversion that gets here is a number too large for 64 bits. 4294967295 passes and is
  // stored as -1; 4294967296 is refused.
  if (!ok || v < INT32_MIN || v > UINT32_MAX)
    return QStringLiteral("the %1 %2 is out of range: it must be from %3 to %4")
        .arg(what, text.trimmed())
        .arg(INT32_MIN)
        .arg(UINT32_MAX);
  *value = static_cast<int32_t>(v);
  return {};
}

// A text as one line: a newline in a name is shown as an escape, so a listing line
// always stands for one entry.
QString show(const QString& s) { return s.isEmpty() ? QStringLiteral("-") : platform::escapeControls(s); }

int list() {
  platform::SettingsStore& store = orvocmn::store();
  // Checked before anything is printed, so a damaged store gives an error and not a listing that
  // looks empty.
  if (store.isDamaged()) return refuse(store.errorString());
  out() << "Desktop root: " << platform::escapeControls(orvocmn::desktopRoot()) << "\n";
  out() << "Modules:\n";
  for (const conduitreg::ModuleEntry& m : conduitreg::modules())
    out() << "  " << QString::fromLatin1(m.creator) << "  library=" << show(m.library)
          << "  directory=" << show(m.directory) << "  data-file=" << show(m.dataFile) << "\n";
  // Read once and shown in three passes. The three tests below exclude each other and cover every
  // kind, so each entry appears exactly once.
  const std::vector<conduitreg::ConduitEntry> all = conduitreg::conduits();
  const struct {
    const char* title;
    bool (*pick)(int32_t);
  } groups[] = {{"Conduits (kind 0):", [](int32_t k) { return k == 0; }},
                {"Application entries (kind 1):", [](int32_t k) { return k == 1; }},
                {"Other kinds (never run):", [](int32_t k) { return k != 0 && k != 1; }}};
  for (const auto& g : groups) {
    out() << g.title << "\n";
    for (const conduitreg::ConduitEntry& c : all) {
      if (!g.pick(c.kind)) continue;
      // The priority is optional: "-" stands for none stored, which is different from priority 0.
      out() << "  " << QString::fromLatin1(c.creator) << "  kind=" << c.kind
            << "  priority=" << (c.priority ? QString::number(*c.priority) : QStringLiteral("-"))
            << "  library=" << show(c.library) << "  directory=" << show(c.directory)
            << "  name=" << show(c.displayName) << "  local-file=" << show(c.localFile)
            << "  handheld-db=" << show(c.handheldDbs);
      if (c.kind == 1)
        out() << "  program=" << show(c.program) << "  arguments=" << show(c.arguments)
              << "  listed=" << (c.listed ? 1 : 0);
      if (!c.info.isEmpty()) out() << "  info=" << platform::escapeControls(c.info);
      out() << "\n";
    }
  }
  out() << "Install handlers:\n";
  for (const instqueue::Installer& i : instqueue::installers())
    out() << "  " << platform::escapeControls(i.name) << "  folder=" << platform::escapeControls(i.folder)
          << "  area=" << i.area << "  creator=" << i.creator << "  library=" << show(i.library)
          << "  filter=" << platform::escapeControls(i.filter) << "\n";
  out() << "Backup conduit: " << show(conduitreg::backupLibrary()) << "\n";
  out().flush();
  return 0;
}

// Fills a fresh entry, checks it and writes it with one call at the end, so a refused option
// leaves the registry as it was. The first element of args is a program name, which main puts
// there for the parser.
int addConduit(const QStringList& args) {
  QCommandLineParser p;
  p.addPositionalArgument("creator", "");
  p.addOptions({{"library", "", "file"},
                {"kind", "", "kind", "0"},
                {"program", "", "file"},
                {"directory", "", "name"},
                {"name", "", "text"},
                {"priority", "", "n"},
                {"local-file", "", "name"},
                {"handheld-db", "", "name"},
                {"info", "", "text"},
                {"arguments", "", "text"},
                {"unlisted", ""}});
  // parse() reports a bad option by its result, where process() would print its own message and
  // end the program.
  if (!p.parse(args)) return usage(p.errorText());
  if (p.positionalArguments().size() != 1) return usage(QStringLiteral("give one creator"));
  conduitreg::ConduitEntry e;
  e.creator = p.positionalArguments().at(0).toLatin1();
  if (!conduitreg::isValidCreator(e.creator) || p.positionalArguments().at(0).size() != 4)
    return refuse(QStringLiteral("the creator must be four characters from space to '~'"));
  QString why = parseInt(p.value("kind"), QStringLiteral("kind"), &e.kind);
  if (!why.isEmpty()) return refuse(why);
  // An option that is not given is not checked and leaves its path empty. A --library given for an
  // application entry is still checked and stored.
  if (p.isSet("library") && !existingFile(p.value("library"), "library", &e.library, &why))
    return refuse(why);
  if (p.isSet("program") && !existingFile(p.value("program"), "program", &e.program, &why))
    return refuse(why);
  // Which file is required depends on the kind: the library for 0, the program for 1.
  if (e.kind == 0 && e.library.isEmpty()) return refuse(QStringLiteral("a conduit needs --library"));
  if (e.kind == 1 && e.program.isEmpty())
    return refuse(QStringLiteral("an application entry needs --program"));
  // Without the option the priority stays unset and is not stored as 0. "5" and "high" are both
  // refused.
  if (p.isSet("priority")) {
    int32_t prio = 0;
    bool ok = false;
    prio = p.value("priority").toInt(&ok);
    if (!ok || prio < 0 || prio > 4)
      return refuse(QStringLiteral("the priority must be 0 to 4, not \"%1\"").arg(p.value("priority")));
    e.priority = prio;
  }
  // Options left out give empty texts. Registering a creator again therefore does not keep the old
  // values: the full set has to be given each time.
  e.directory = p.value("directory");
  e.displayName = p.value("name");
  e.localFile = p.value("local-file");
  e.handheldDbs = p.value("handheld-db");
  e.info = p.value("info");
  e.arguments = p.value("arguments");
  e.listed = !p.isSet("unlisted");
  // Asked before the write, since afterwards the entry exists either way. It just chooses between
  // "replaced" and "registered" in the message.
  const bool existed = conduitreg::findConduit(e.creator).has_value();
  if (!conduitreg::putConduit(e, &why)) return refuse(why);
  out() << (existed ? "replaced " : "registered ") << (e.kind == 1 ? "application entry " : "conduit ")
        << QString::fromLatin1(e.creator) << "\n";
  return 0;
}

// Works like addConduit, with one write after all checks, but library, directory and data file are
// all required.
int addModule(const QStringList& args) {
  QCommandLineParser p;
  p.addPositionalArgument("creator", "");
  p.addOptions({{"library", "", "file"}, {"directory", "", "name"}, {"data-file", "", "name"}});
  if (!p.parse(args)) return usage(p.errorText());
  if (p.positionalArguments().size() != 1) return usage(QStringLiteral("give one creator"));
  conduitreg::ModuleEntry m;
  m.creator = p.positionalArguments().at(0).toLatin1();
  if (!conduitreg::isValidCreator(m.creator) || p.positionalArguments().at(0).size() != 4)
    return refuse(QStringLiteral("the creator must be four characters from space to '~'"));
  QString why;
  if (!p.isSet("library")) return refuse(QStringLiteral("a module needs --library"));
  if (!existingFile(p.value("library"), "library", &m.library, &why)) return refuse(why);
  m.directory = p.value("directory");
  m.dataFile = p.value("data-file");
  // Tests the values and not isSet, so an option given with an empty text is refused like a
  // missing one.
  if (m.directory.isEmpty() || m.dataFile.isEmpty())
    return refuse(QStringLiteral("a module needs --directory and --data-file"));
  const bool existed = conduitreg::findModule(m.creator).has_value();
  if (!conduitreg::putModule(m, &why)) return refuse(why);
  out() << (existed ? "replaced " : "registered ") << "module " << QString::fromLatin1(m.creator) << "\n";
  return 0;
}

int addInstaller(const QStringList& args) {
  // Supplies the filter used when --filter is not given; the other defaults stand in the option
  // list.
  const instqueue::Installer defaults = instqueue::defaultInstaller();
  QCommandLineParser p;
  p.addPositionalArgument("name", "");
  p.addOptions({{"library", "", "file"},
                {"folder", "", "name"},
                {"filter", "", "text", defaults.filter},
                {"area", "", "code", "1"},
                {"creator", "", "creator", "0"}});
  if (!p.parse(args)) return usage(p.errorText());
  if (p.positionalArguments().size() != 1) return usage(QStringLiteral("give one handler name"));
  instqueue::Installer i;
  i.name = p.positionalArguments().at(0);
  // Without --folder the handler's name serves as its folder.
  i.folder = p.isSet("folder") ? p.value("folder") : i.name;
  i.filter = p.value("filter");
  QString why;
  if (!p.isSet("library")) return refuse(QStringLiteral("an install handler needs --library"));
  if (!existingFile(p.value("library"), "library", &i.library, &why)) return refuse(why);
  // parseInt works on signed values, so the code takes a detour: 4294967295 becomes -1 there and
  // 4294967295 again in the cast below.
  int32_t area = 0;
  why = parseInt(p.value("area"), QStringLiteral("area code"), &area);
  if (!why.isEmpty()) return refuse(why);
  i.area = static_cast<uint32_t>(area);
  const QString creator = p.value("creator");
  // Four characters are taken as a creator only when they are no number: "Blob" is turned into its
  // code, but "1234" goes to the other branch and is stored as the number 1234. The parse here is
  // just a test, so its message needs no name.
  if (creator.size() == 4 && conduitreg::isValidCreator(creator.toLatin1()) &&
      !parseInt(creator, {}, &i.creator).isEmpty()) {
    i.creator = static_cast<int32_t>(conduitreg::creatorCode(creator.toLatin1()));
  } else {
    // Also reached by texts of other lengths: "abc" fails here, and the message adds that four
    // characters would do as well.
    why = parseInt(creator, QStringLiteral("creator"), &i.creator);
    if (!why.isEmpty()) return refuse(why + QStringLiteral(" (or four characters)"));
  }
  if (!instqueue::putInstaller(i, &why)) return refuse(why);
  out() << "registered install handler " << i.name << "\n";
  return 0;
}

int remove(const QStringList& args) {
  // The count includes the command word itself: "remove conduit CRTR" makes three.
  if (args.size() != 3) return usage();
  const QString& what = args.at(1);
  const QString& name = args.at(2);
  bool removed = false;
  QString why;
  if (what == "conduit")
    removed = conduitreg::removeConduit(name.toLatin1(), &why);
  else if (what == "module")
    removed = conduitreg::removeModule(name.toLatin1(), &why);
  else if (what == "installer")
    removed = instqueue::removeInstaller(name, &why);
  else
    return usage(QStringLiteral("remove conduit, module or installer"));
  // The reason comes from the registry function that was called; each of the three fills why
  // through its pointer.
  if (!removed) return refuse(why);
  out() << "removed " << what << " " << name << "\n";
  return 0;
}

int backup(const QStringList& args) {
  if (args.size() != 2) return usage();
  QString path;
  QString why;
  // With --none the file check is skipped and path stays empty; the empty path is what takes the
  // backup conduit away.
  if (args.at(1) != "--none" && !existingFile(args.at(1), "library", &path, &why)) return refuse(why);
  if (!conduitreg::setBackupLibrary(path, &why)) return refuse(why);
  out() << (path.isEmpty() ? QStringLiteral("no backup conduit") : "backup conduit " + path) << "\n";
  return 0;
}

// One value of a section of the desktop settings, a text or with --number a number.
int set(const QStringList& args) {
  // With --number a fifth argument is required: "set S N --number 5" writes the number 5, while
  // "set S N --number" ends in the usage error and does not store the text "--number". The count
  // is checked before any argument is read without a guard.
  const bool number = args.size() >= 4 && args.at(3) == "--number";
  if (args.size() != (number ? 5 : 4))
    return usage(QStringLiteral("set takes a section, a name and a value"));
  const QString& section = args.at(1);
  const QString& name = args.at(2);
  if (section.trimmed().isEmpty() || name.trimmed().isEmpty())
    return refuse(QStringLiteral("the section and the name must not be empty"));
  // A section from the top of the settings: "\KEY" or "Software\...". Anything else is
  // a section of the desktop's own key.
  QString key = orvocmn::sectionKey(section);
  // "\Mail" becomes the key Mail. "software\X" is kept whole, as the prefix is compared without
  // regard to case.
  if (section.startsWith('\\'))
    key = section.mid(1);
  else if (section.startsWith(QStringLiteral("Software\\"), Qt::CaseInsensitive))
    key = section;
  // Catches a lone "\", which leaves an empty key, and "Software\", which ends without a name.
  if (key.trimmed().isEmpty() || key.endsWith('\\'))
    return refuse(QStringLiteral("the section %1 names no key").arg(platform::escapeControls(section)));
  platform::SettingsStore& store = orvocmn::store();
  bool written = false;
  if (number) {
    int32_t value = 0;
    const QString why = parseInt(args.at(4), QStringLiteral("value"), &value);
    if (!why.isEmpty()) return refuse(why);
    // Both kinds of value go straight to the store under the key worked out above; a failed write
    // is reported below with the store's own text.
    written = store.writeInt(key, name, value);
  } else {
    written = store.writeString(key, name, args.at(3));
  }
  if (!written) return refuse(store.errorString());
  // A section of the desktop's key is shown as it was typed, any other as the key it led to, so
  // "\Mail" is reported as Mail.
  out() << "set " << platform::escapeControls(key == orvocmn::sectionKey(section) ? section : key) << " "
        << platform::escapeControls(name) << "\n";
  return 0;
}

}  // namespace

// Takes the program name off the arguments and hands the rest to one command function, whose
// result is the exit code: 0 for success, 1 for a usage error or a refusal.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  if (args.isEmpty()) return usage(QStringLiteral("give a command"));
  if (args.first() == "--help" || args.first() == "-h") return help();
  const QString command = args.first();
  int result = 0;
  if (command == "list") {
    result = args.size() == 1 ? list() : usage(QStringLiteral("list takes nothing more"));
  } else if (command == "add" && args.size() < 2) {
    // Has to come before the general "add" branch, which reads the second argument without
    // checking that it exists.
    result = usage(QStringLiteral("add what? conduit, module or installer"));
  } else if (command == "add") {
    // The parsers want a program name first.
    QStringList rest = args.mid(2);
    // "add conduit CRTR --kind 1" reaches addConduit as "condreg CRTR --kind 1", which leaves the
    // creator as the one positional argument.
    rest.prepend(QStringLiteral("condreg"));
    if (args.at(1) == "conduit")
      result = addConduit(rest);
    else if (args.at(1) == "module")
      result = addModule(rest);
    else if (args.at(1) == "installer")
      result = addInstaller(rest);
    else
      result = usage(QStringLiteral("add conduit, module or installer"));
  } else if (command == "remove") {
    // Unlike the add functions, remove, backup and set get the whole list with the command word at
    // index 0, and their counts and indexes rely on that.
    result = remove(args);
  } else if (command == "backup") {
    result = backup(args);
  } else if (command == "set") {
    result = set(args);
  } else {
    result = usage(QStringLiteral("unknown command %1").arg(platform::escapeControls(command)));
  }
  // The success lines of add, remove, backup and set are still in the buffer here, as those
  // functions do not flush.
  out().flush();
  return result;
}
