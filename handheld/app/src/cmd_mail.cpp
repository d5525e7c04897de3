// Mail on the simulated handheld: mail records put into a database and shown field by
// field, and application preferences (the mail application keeps its settings there).
// The mail record is packed and unpacked here from its published layout, on its own, so
// that what a conduit writes is read a second, independent way:
//   date (2 bytes, big-endian): bits 15-9 year - 1904, 8-5 month, 4-0 day; 0 = none
//   time (2 bytes): hour, minute
//   flags (2 bytes): bit 15 read, 14 signature, 13 confirm read, 12 confirm delivery,
//                    11-10 priority (0 high, 1 normal, 2 low), 9-8 addressing
//   eight zero-ended texts: subject, from, to, cc, bcc, reply-to, sent-to, body
#include <QDateTime>

#include "cli.h"
#include "platform/bytes.h"

namespace cli {

using namespace handheld;

namespace {

// The order is that of the texts in the record, because mailText pairs names and texts by
// position. The option list in mailAdd follows the same order, so the two must change together.
const char* const kTextNames[8] = {"subject", "from", "to", "cc", "bcc", "reply-to", "sent-to", "body"};

bool hexData(const QString& hex, QByteArray* data) {
  const QByteArray raw = hex.toLatin1();
  // fromHex skips characters that are not hexadecimal digits, so the result is turned back and
  // compared: "zz" decodes to nothing and is refused. toHex writes small letters, hence the
  // toLower. An empty string passes and gives empty data.
  if (hex.size() % 2 != 0 || QByteArray::fromHex(raw).toHex() != raw.toLower()) return false;
  *data = QByteArray::fromHex(raw);
  return true;
}

// Builds the whole record in memory and adds it once every check has passed, so a wrong option
// leaves the database unchanged. On success the new record's id is printed, for use in later
// commands.
int mailAdd(Device& device, const QStringList& words) {
  Args args;
  QString error;
  if (!args.parse(words,
                  {"--subject", "--from", "--to", "--cc", "--bcc", "--body", "--date", "--priority",
                   "--category", "--card"},
                  {"--read", "--signature"}, &error) ||
      args.positional().size() != 1) {
    return usage(error.isEmpty()
                     ? QStringLiteral("mail-add DB --subject S --from F [--to T --cc C --bcc B --body B "
                                      "--date \"YYYY-MM-DD HH:MM\" --read --priority 0-2 --signature "
                                      "--category C]")
                     : error);
  }
  Database* db = findDatabase(device, args.positional()[0], args);
  if (!db) return kFailed;
  if (db->isResourceDb() || db->isInRom()) return fail("mail can only be added to a record database in RAM");
  quint16 date = 0, time = 0;
  if (args.has("--date")) {
    const QDateTime when = QDateTime::fromString(args.value("--date"), QStringLiteral("yyyy-MM-dd HH:mm"));
    // The year has seven bits, 0 to 127 counted from 1904, so 2031 is the last one that fits.
    if (!when.isValid() || when.date().year() < 1904 || when.date().year() > 2031)
      return usage("--date takes \"YYYY-MM-DD HH:MM\" between 1904 and 2031");
    // For 2024-03-15 this gives 120 << 9 | 3 << 5 | 15, which is 0xF06F. Month and day start at 1,
    // so a real date never packs to 0, the value for none.
    date = quint16((when.date().year() - 1904) << 9 | when.date().month() << 5 | when.date().day());
    // Hour in the high byte, minute in the low one: 09:30 becomes 0x091E.
    time = quint16(when.time().hour() << 8 | when.time().minute());
  }
  // Without options the mail has normal priority and goes to the outbox.
  qint64 priority = 1, category = 1;
  if (args.has("--priority") && !parseNumber(args.value("--priority"), 0, 2, &priority))
    return usage("--priority takes 0 (high), 1 (normal) or 2 (low)");
  if (args.has("--category") && !parseNumber(args.value("--category"), 0, 15, &category))
    return usage("--category takes 0..15 (0 inbox, 1 outbox, 2 deleted, 3 filed, 4 draft)");
  // Normal priority gives 0x0400. The two confirm bits and the addressing stay 0, as no option
  // sets them.
  quint16 flags = quint16(priority << 10);
  if (args.has("--read")) flags |= 0x8000;
  if (args.has("--signature")) flags |= 0x4000;
  platform::ByteWriter fixed(platform::ByteOrder::BigEndian);
  for (quint16 v : {date, time, flags}) fixed.u16(v);
  QByteArray record = fixed.take();
  // The two empty entries are reply-to and sent-to, which have no option. They must still write
  // their zero byte, or the body would be read as the sixth text instead of the eighth. Options
  // not given are written as empty texts in the same way.
  for (const char* option : {"--subject", "--from", "--to", "--cc", "--bcc", "", "", "--body"}) {
    QByteArray text;
    if (*option && !toHandheldText(args.value(option), &text))
      return usage(QStringLiteral("%1 holds characters the handheld cannot store").arg(option));
    // A zero byte would end the text early and shift every text after it by one field.
    if (text.contains('\0')) return usage("a text cannot hold a zero byte");
    record += text + '\0';
  }
  // The size includes the 6 fixed bytes and the 8 end bytes, so even a mail without any text takes
  // 14.
  if (record.size() > kMaxRecordSize)
    return fail(QStringLiteral("the mail takes %1 bytes; a record holds at most %2")
                    .arg(record.size())
                    .arg(kMaxRecordSize));
  // An id of 0 means that nothing was added.
  const quint32 id = db->userAdd(record, int(category));
  if (id == 0) return fail("the handheld refused the record");
  const int r = saveDevice(device);
  // The id goes out after a successful save, so a printed id belongs to a stored record.
  if (r == kOk) out(QStringLiteral("0x%1").arg(id, 6, 16, QLatin1Char('0')));
  return r;
}

// Unpacks a record without trusting its content, since it may not be a mail at all: missing parts
// come out as empty fields instead of an error.
QString mailText(const QByteArray& data) {
  // The date, time and flags take 6 bytes; with fewer there is nothing to decode.
  if (data.size() < 6) return QStringLiteral("  (record of %1 bytes: no mail fields)").arg(data.size());
  platform::ByteReader fields(data, platform::ByteOrder::BigEndian);
  const quint16 date = fields.u16();
  fields.skip(2);  // the time's hour and minute, read below as bytes
  const quint16 flags = fields.u16();
  QString text = QStringLiteral("  date=");
  // A date of 0 also hides the time. Otherwise the shifts of mailAdd are undone: 0xF06F gives 120
  // + 1904, month 3 and day 15.
  text += date == 0 ? QStringLiteral("none")
                    : QString::asprintf("%04d-%02d-%02d %02d:%02d", (date >> 9) + 1904, (date >> 5) & 0xF,
                                        date & 0x1F, quint8(data[2]), quint8(data[3]));
  QStringList set;
  if (flags & 0x8000) set << "read";
  if (flags & 0x4000) set << "signature";
  if (flags & 0x2000) set << "confirm-read";
  if (flags & 0x1000) set << "confirm-delivery";
  text += QStringLiteral(" flags=%1 priority=%2 addressing=%3")
              .arg(set.isEmpty() ? QStringLiteral("-") : set.join(','))
              .arg((flags >> 10) & 3)
              .arg((flags >> 8) & 3);
  qsizetype at = 6;
  for (const char* name : kTextNames) {
    QByteArray field;
    // Once the data is used up, the remaining names are shown with empty texts, so eight lines
    // appear for every decoded record.
    if (at < data.size()) {
      qsizetype end = data.indexOf('\0', at);
      // A last text without its zero byte runs to the end of the record. The position then lies
      // beyond the data, which ends the reading.
      if (end < 0) end = data.size();
      field = data.mid(at, end - at);
      at = end + 1;
    }
    text += QStringLiteral("\n  %1: %2").arg(QLatin1String(name), showBytes(field));
  }
  return text;
}

int mailShow(Device& device, const QStringList& words) {
  Args args;
  QString error;
  if (!args.parse(words, {"--card"}, {}, &error) || args.positional().size() != 1)
    return usage(error.isEmpty() ? QStringLiteral("mail-show DB") : error);
  Database* db = findDatabase(device, args.positional()[0], args);
  if (!db) return kFailed;
  // Resource databases are turned away before the loop, which reads entries as records.
  if (db->isResourceDb()) return fail("a resource database holds no mail");
  for (int i = 0; i < db->entryCount(); ++i) {
    const Record* r = db->recordAt(i);
    out(QStringLiteral("%1 0x%2 %3 category=%4")
            .arg(i)
            .arg(r->id, 6, 16, QLatin1Char('0'))
            .arg(attributeText(r->attributes))
            .arg(r->category));
    out(mailText(r->data));
  }
  return kOk;
}

int prefSet(Device& device, const QStringList& words) {
  Args args;
  QString error;
  if (!args.parse(words, {"--hex"}, {}, &error)) return usage(error);
  const QStringList& p = args.positional();
  // With --hex the data comes from the option, leaving creator and id as positional words;
  // otherwise the text is the third.
  const int needed = args.has("--hex") ? 2 : 3;
  quint32 creator;
  qint64 id;
  if (p.size() != needed || !parseFourCC(p[0], &creator) || !parseNumber(p[1], 0, 0xFFFF, &id))
    return usage("pref-set CREATOR ID (TEXT | --hex HEX)");
  QByteArray data;
  if (args.has("--hex")) {
    if (!hexData(args.value("--hex"), &data)) return usage("--hex takes pairs of hexadecimal digits");
  } else {
    if (!toHandheldText(p[2], &data)) return usage("the text holds characters the handheld cannot store");
    // A text is stored with its ending zero, so "AB" takes three bytes. Data from --hex is stored
    // exactly as given.
    data += '\0';
  }
  // The ending zero counts too, so a text can have at most 65534 characters.
  if (data.size() > 0xFFFF) return usage("a preference holds at most 65535 bytes");
  AppPreference preference;
  preference.creator = creator;
  preference.id = quint16(id);
  preference.data = data;
  // Replacing a preference keeps its version, as the command has no option for one. A new
  // preference gets the default of AppPreference.
  if (const AppPreference* old = device.preference(creator, quint16(id))) preference.version = old->version;
  device.setPreference(preference);
  return saveDevice(device);
}

int prefShow(Device& device, const QStringList& words) {
  quint32 creator;
  qint64 id;
  // The words are used directly, without Args, because this command has no options.
  if (words.size() != 2 || !parseFourCC(words[0], &creator) || !parseNumber(words[1], 0, 0xFFFF, &id))
    return usage("pref-show CREATOR ID");
  const AppPreference* preference = device.preference(creator, quint16(id));
  if (!preference) return fail(QStringLiteral("no preference %1 %2").arg(fourCCText(creator)).arg(id));
  // The data is printed twice: in hexadecimal, which pref-set takes back through --hex, and then
  // as readable text.
  out(QStringLiteral("version=%1 bytes=%2 %3")
          .arg(preference->version)
          .arg(preference->data.size())
          .arg(QString::fromLatin1(preference->data.toHex())));
  out(showBytes(preference->data));
  return kOk;
}

}  // namespace

// Sets *known as deviceCommand does: false means that no name matched and nothing was printed.
int mailCommand(Device& device, const QString& command, const QStringList& words, bool* known) {
  *known = true;
  if (command == "mail-add") return mailAdd(device, words);
  if (command == "mail-show") return mailShow(device, words);
  if (command == "pref-set") return prefSet(device, words);
  if (command == "pref-show") return prefShow(device, words);
  *known = false;
  return kUsage;
}

}  // namespace cli
