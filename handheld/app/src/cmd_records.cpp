// Commands on databases, records, resources and categories, as a person uses the
// handheld: changes mark records modified the way the handheld does.
#include "cli.h"
#include "handheld/categories.h"

namespace cli {

using namespace handheld;

namespace {

// The data of a record: the text argument in the handheld's character set, or --hex.
bool recordData(const Args& args, int textIndex, QByteArray* data, QString* error) {
  // The two forms leave different numbers of positional words: "add DB TEXT" has two with
  // textIndex 1, while "add DB --hex 00ff0a" has one. A wrong number returns false with error
  // still empty, and the caller then shows its own usage line. A fault in the data itself fills
  // error.
  if (args.has("--hex")) {
    const QString hex = args.value("--hex");
    const QByteArray raw = hex.toLatin1();
    // QByteArray::fromHex skips characters that are not hexadecimal digits, so it cannot report
    // them. Encoding the bytes again and comparing shows what was skipped: "4g" decodes to one
    // byte, comes back as "04" and is refused. Lowering the case lets "FF" pass, since toHex
    // writes small letters.
    if (hex.size() % 2 != 0 || QByteArray::fromHex(raw).toHex() != raw.toLower()) {
      *error = QStringLiteral("--hex takes pairs of hexadecimal digits");
      return false;
    }
    *data = QByteArray::fromHex(raw);
    if (args.positional().size() != textIndex) return false;
  } else {
    if (args.positional().size() != textIndex + 1) return false;
    if (!toHandheldText(args.positional()[textIndex], data)) {
      *error = QStringLiteral("the text holds characters the handheld cannot store");
      return false;
    }
  }
  // This counts bytes after conversion, so one limit serves both text and --hex, and data that is
  // too long never reaches the database.
  if (data->size() > kMaxRecordSize) {
    *error = QStringLiteral("a record holds at most %1 bytes; this one has %2")
                 .arg(kMaxRecordSize)
                 .arg(data->size());
    return false;
  }
  return true;
}

// Record ids are 24-bit numbers and 0 is not one of them: userAdd returns 0 for a refusal. The
// range check makes the narrowing to quint32 lossless, and id is left untouched on failure.
bool recordId(const QString& text, quint32* id) {
  qint64 n;
  if (!parseNumber(text, 1, 0xFFFFFF, &n)) return false;
  *id = quint32(n);
  return true;
}

// A category by index (0..15) or by name in the database's app info block.
bool category(const Database& db, const QString& text, int* index) {
  qint64 n;
  // A number in range is taken as an index before any name is looked up, so a category named "5"
  // cannot be reached by its name. A number out of range, such as 99, falls through and is looked
  // up as a name.
  if (parseNumber(text, 0, 15, &n)) {
    *index = int(n);
    return true;
  }
  QByteArray name;
  if (!toHandheldText(text, &name)) return false;
  *index = CategoryBlock::parse(db.appInfo()).indexOf(name);
  // indexOf gives a negative number for a name that is not in the block, and index then holds that
  // number, so callers must not use it after a false return.
  return *index >= 0;
}

// Shared ending for commands whose database call answers with a code. The device is written to its
// folder only after kOk; a refusal prints the code and leaves the folder as it was.
int result(Device& device, quint32 code, const QString& what) {
  if (code != code::kOk) return fail(QStringLiteral("%1 refused with %2").arg(what, codeText(code)));
  return saveDevice(device);
}

int list(Device& device) {
  for (int card = 0; card < device.cardCount(); ++card) {
    // ROM databases come before RAM ones on each card.
    for (bool rom : {true, false}) {
      for (Database* db : device.databases(card, rom)) {
        const DatabaseInfo& i = db->info();
        // QString::arg reads two-digit markers, so %10 is the tenth value and not %1 followed by a
        // zero. It follows %9 directly because its text brings its own leading space or is empty.
        out(QStringLiteral("%1 %2 %3 %4 %5 attr=0x%6 version=%7 entries=%8 modnum=%9%10")
                .arg(card)
                .arg(rom ? "ROM" : "RAM")
                .arg(fourCCText(i.type), fourCCText(i.creator),
                     QLatin1Char('"') + showBytes(i.name) + QLatin1Char('"'))
                .arg(i.attributes, 4, 16, QLatin1Char('0'))
                .arg(i.version)
                .arg(db->entryCount())
                .arg(i.modificationNumber)
                .arg((i.miscFlags & kNeverSyncFlag) ? " never-sync" : ""));
      }
    }
  }
  return kOk;
}

int records(Database& db) {
  // Resource databases hold entries with a type and an id in place of attributes and a category,
  // so they need their own loop and line format.
  if (db.isResourceDb()) {
    for (int i = 0; i < db.entryCount(); ++i) {
      const Resource* r = db.resourceAt(i);
      out(QStringLiteral("%1 %2 %3 %4").arg(i).arg(fourCCText(r->type)).arg(r->id).arg(showBytes(r->data)));
    }
    return kOk;
  }
  for (int i = 0; i < db.entryCount(); ++i) {
    const Record* r = db.recordAt(i);
    // The data is filled in last, so a record whose text holds something like %1 is printed as it
    // stands and not taken for a marker.
    out(QStringLiteral("%1 0x%2 %3 %4 %5")
            .arg(i)
            .arg(r->id, 6, 16, QLatin1Char('0'))
            .arg(attributeText(r->attributes))
            .arg(r->category)
            .arg(showBytes(r->data)));
  }
  return kOk;
}

int categories(Database& db) {
  const CategoryBlock b = CategoryBlock::parse(db.appInfo());
  for (int i = 0; i < 16; ++i) {
    // An empty name marks a slot that is not in use. The printed index is still the slot number,
    // so gaps in the numbering are normal.
    if (b.names[i].isEmpty()) continue;
    // Bit i of renamed belongs to slot i: with 0x0006, slots 1 and 2 show as changed.
    out(QStringLiteral("%1 id=%2 %3%4")
            .arg(i)
            .arg(b.ids[i])
            .arg(showBytes(b.names[i]))
            .arg((b.renamed & (1u << i)) ? " (changed)" : ""));
  }
  return kOk;
}

// Only the exact words on and off pass. On failure value stays unset, so callers return before
// they read it.
bool flagValue(const Args& args, const char* option, bool* value, QString* error) {
  const QString v = args.value(option);
  if (v != "on" && v != "off") {
    *error = QStringLiteral("%1 takes on or off").arg(option);
    return false;
  }
  *value = v == "on";
  return true;
}

}  // namespace

int databaseCommand(Device& device, const QString& command, const QStringList& words, bool* known) {
  *known = true;
  Args args;
  QString error;
  if (command == "list") return list(device);

  if (command == "db-create") {
    // parse fills error for a bad option, while a wrong count of names leaves it empty. The usage
    // text below is chosen by that difference.
    if (!args.parse(words, {"--type", "--creator", "--card", "--version"},
                    {"--resource", "--rom", "--backup", "--never-sync"}, &error) ||
        args.positional().size() != 1) {
      return usage(error.isEmpty() ? QStringLiteral("db-create NAME --creator CCCC [--type TTTT] ...")
                                   : error);
    }
    DatabaseInfo info;
    qint64 n = 0;
    if (!toHandheldText(args.positional()[0], &info.name))
      return usage("the name holds characters the handheld cannot store");
    // The size is that of the converted name, in the handheld's character set. This check has to
    // follow toHandheldText.
    if (info.name.isEmpty() || info.name.size() > kMaxDbNameLength) {
      return usage(QStringLiteral("a database name has 1 to %1 characters; this one has %2")
                       .arg(kMaxDbNameLength)
                       .arg(info.name.size()));
    }
    if (!parseFourCC(args.value("--creator"), &info.creator)) return usage("--creator takes four characters");
    // Without --type the default follows the kind of database: "appl" with --resource, otherwise
    // "DATA".
    if (!parseFourCC(args.value("--type", args.has("--resource") ? "appl" : "DATA"), &info.type)) {
      return usage("--type takes four characters");
    }
    // n starts at 0, so leaving out --card means card 0. The card is stored before n is used again
    // for the version.
    if (args.has("--card") && !parseNumber(args.value("--card"), 0, 1, &n))
      return usage("--card takes 0 or 1");
    info.card = int(n);
    if (args.has("--version")) {
      if (!parseNumber(args.value("--version"), 0, 0xFFFF, &n)) return usage("--version takes 0..65535");
      info.version = quint16(n);
    }
    info.inRom = args.has("--rom");
    if (args.has("--resource")) info.attributes |= dbattr::kResource;
    if (args.has("--backup")) info.attributes |= dbattr::kBackup;
    if (args.has("--never-sync")) info.miscFlags |= kNeverSyncFlag;
    // createDatabase reports through code, and result() turns a refusal, such as a name already in
    // use, into a message without saving.
    quint32 code = 0;
    device.createDatabase(info, &code);
    return result(device, code, QStringLiteral("making the database"));
  }
  if (command == "db-delete") {
    if (!args.parse(words, {"--card"}, {}, &error) || args.positional().size() != 1)
      return usage("db-delete NAME [--card N]");
    Database* db = findDatabase(device, args.positional()[0], args);
    if (!db) return kFailed;
    // The name and card come from the database that was found, so the deletion hits that one even
    // when the command line gave no card.
    return result(device, device.deleteDatabase(db->info().name, db->info().card),
                  QStringLiteral("deleting the database"));
  }
  if (command == "set-db") {
    if (!args.parse(words, {"--card", "--backup", "--never-sync", "--version"}, {}, &error) ||
        args.positional().size() != 1) {
      return usage(error.isEmpty()
                       ? QStringLiteral("set-db NAME [--backup on|off] [--never-sync on|off] [--version N]")
                       : error);
    }
    // The options below change the database in memory, one after the other, and only the last line
    // saves. With "--backup on --version x" the flag is already set when the version is refused,
    // but the early return keeps it out of the folder.
    Database* db = findDatabase(device, args.positional()[0], args);
    if (!db) return kFailed;
    bool on;
    if (args.has("--backup")) {
      if (!flagValue(args, "--backup", &on, &error)) return usage(error);
      // Setting or clearing one bit keeps the other attributes, because setAttributes takes the
      // whole value.
      db->setAttributes(on ? db->info().attributes | dbattr::kBackup
                           : db->info().attributes & ~dbattr::kBackup);
    }
    if (args.has("--never-sync")) {
      if (!flagValue(args, "--never-sync", &on, &error)) return usage(error);
      db->setMiscFlags(on ? db->info().miscFlags | kNeverSyncFlag : db->info().miscFlags & ~kNeverSyncFlag);
    }
    qint64 n;
    if (args.has("--version")) {
      if (!parseNumber(args.value("--version"), 0, 0xFFFF, &n)) return usage("--version takes 0..65535");
      db->setVersion(quint16(n));
    }
    return saveDevice(device);
  }
  *known = false;
  return kUsage;
}

int recordCommand(Device& device, const QString& command, const QStringList& words, bool* known) {
  static const QSet<QString> commands = {
      "records",    "add",          "edit",       "delete",       "archive",         "set-category",
      "set-secret", "add-resource", "categories", "category-add", "category-rename", "category-delete"};
  *known = commands.contains(command);
  if (!*known) return kUsage;
  Args args;
  QString error;
  if (!args.parse(words, {"--card", "--category", "--hex"}, {"--secret"}, &error)) return usage(error);
  if (args.positional().isEmpty()) return usage(QStringLiteral("%1 needs a database name").arg(command));
  // findDatabase prints its own message when there is no such database, so only the exit code is
  // left to return.
  Database* db = findDatabase(device, args.positional()[0], args);
  if (!db) return kFailed;
  const QStringList& p = args.positional();

  if (command == "records") return records(*db);
  if (command == "categories") return categories(*db);
  if (command.startsWith("category-")) {
    if (db->isResourceDb()) return fail("a resource database has no categories");
    // The block is a parsed copy. Adding, renaming and removing change only this copy until
    // setAppInfo writes it back below.
    CategoryBlock block = CategoryBlock::parse(db->appInfo());
    QByteArray name;
    int index = -1;
    if (command == "category-add") {
      if (p.size() != 2 || !toHandheldText(p[1], &name)) return usage("category-add DB NAME");
      index = block.add(name);
      if (index < 0)
        return fail("the category cannot be added (name empty, longer than 15, in use, or all 15 taken)");
    } else if (command == "category-rename") {
      // The count is tested first because p[1] and p[2] may not exist. The same order protects the
      // other commands that index p.
      if (p.size() != 3 || !category(*db, p[1], &index) || !toHandheldText(p[2], &name)) {
        return usage("category-rename DB CATEGORY NEWNAME");
      }
      if (!block.rename(index, name))
        return fail(
            "the category cannot be renamed (no such category, or the name is empty, too long or in use)");
    } else {
      if (p.size() != 2 || !category(*db, p[1], &index)) return usage("category-delete DB CATEGORY");
      // The removal is tried before any record is touched, so a refused deletion, such as that of
      // Unfiled, moves nothing.
      if (!block.remove(index)) return fail("the category cannot be deleted (Unfiled stays)");
      // Its records go to Unfiled, modified, as the handheld does it.
      for (int i = db->nextInCategory(0, index); i >= 0; i = db->nextInCategory(i + 1, index)) {
        const Record* r = db->recordAt(i);
        if (!(r->attributes & recattr::kDeleted)) db->userSetCategory(r->id, 0);
      }
    }
    const quint32 code = db->setAppInfo(block.toBytes());
    // When the write is refused, returning before saveDevice also keeps the records already moved
    // to Unfiled out of the folder.
    if (code != code::kOk)
      return fail(QStringLiteral("writing the categories refused with %1").arg(codeText(code)));
    const int r = saveDevice(device);
    // The new index is printed only once it is stored, so a script that reads it can rely on it.
    if (r == kOk && command == "category-add") out(QString::number(index));
    return r;
  }

  if (command == "add") {
    QByteArray data;
    int cat = 0;
    if (!recordData(args, 1, &data, &error))
      return usage(error.isEmpty() ? QStringLiteral("add DB TEXT | add DB --hex HEX") : error);
    if (args.has("--category") && !category(*db, args.value("--category"), &cat))
      return usage("no such category");
    // This comes before userAdd because userAdd can only answer 0, which would not tell the user
    // why.
    if (db->isResourceDb() || db->isInRom())
      return fail("records can only be added to a record database in RAM");
    const quint32 id = db->userAdd(data, cat, args.has("--secret"));
    if (id == 0) return fail("the handheld refused the record");
    const int r = saveDevice(device);
    // Printed as 0x and six digits, the form that "records" shows and that edit, delete and the
    // others accept as ID.
    if (r == kOk) out(QStringLiteral("0x%1").arg(id, 6, 16, QLatin1Char('0')));
    return r;
  }
  if (command == "add-resource") {
    // add-resource DB TYPE ID (TEXT | --hex HEX)
    quint32 type;
    qint64 id;
    QByteArray data;
    // The tests run left to right and stop at the first failure, so p[1] and p[2] are read only
    // when they exist. The range check keeps the later cast to quint16 exact.
    if (p.size() < 3 || !parseFourCC(p[1], &type) || !parseNumber(p[2], 0, 0xFFFF, &id) ||
        !recordData(args, 3, &data, &error)) {
      return usage(error.isEmpty() ? QStringLiteral("add-resource DB TYPE ID TEXT | --hex HEX") : error);
    }
    return result(device, db->writeResource({type, quint16(id), data}),
                  QStringLiteral("writing the resource"));
  }

  quint32 id = 0;
  // Each command from here on names a record by id, so the id is checked once for all of them.
  if (p.size() < 2 || !recordId(p[1], &id))
    return usage(QStringLiteral("%1 DB ID ...: ID is the record id (1..0xFFFFFF)").arg(command));
  if (command == "edit") {
    QByteArray data;
    if (!recordData(args, 2, &data, &error))
      return usage(error.isEmpty() ? QStringLiteral("edit DB ID TEXT | --hex HEX") : error);
    // The id is only known to be in range here. Whether such a record exists and may be edited is
    // decided by userEdit, whose code result() reports.
    return result(device, db->userEdit(id, data), QStringLiteral("editing the record"));
  }
  if (command == "delete")
    return p.size() == 2 ? result(device, db->userDelete(id), "deleting the record") : usage("delete DB ID");
  if (command == "archive")
    return p.size() == 2 ? result(device, db->userArchive(id), "archiving the record")
                         : usage("archive DB ID");
  if (command == "set-category") {
    int cat;
    if (p.size() != 3 || !category(*db, p[2], &cat))
      return usage("set-category DB ID CATEGORY (index or name)");
    return result(device, db->userSetCategory(id, cat), QStringLiteral("changing the category"));
  }
  if (command == "set-secret") {
    if (p.size() != 3 || (p[2] != "on" && p[2] != "off")) return usage("set-secret DB ID on|off");
    return result(device, db->userSetSecret(id, p[2] == "on"), QStringLiteral("changing the record"));
  }
  return kUsage;
}

}  // namespace cli
