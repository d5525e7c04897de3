/*
 * Reads the words of a command line into values the commands can use, and writes results and
 * stored values back as text. A command first has Args sort its words, then passes single values
 * to the parsers. Those return false on bad input without touching the output argument, and leave
 * the message to the caller. Helpers that return an exit code or a pointer have already printed
 * the message when they fail, so the caller just passes the failure on.
 */
#include "cli.h"

#include <cstdio>

#include "platform/byteorder.h"
#include "platform/codepage.h"

namespace cli {

bool Args::parse(const QStringList& words, const QSet<QString>& valueOptions, const QSet<QString>& switches,
                 QString* error) {
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString& w = words[i];
    if (w == QLatin1String("--")) {
      positional_ += words.mid(i + 1);
      return true;
    }
    // One dash is not enough to make an option, so "-3600" stays positional and can be a negative
    // number.
    if (!w.startsWith(QLatin1String("--"))) {
      positional_.append(w);
      continue;
    }
    if (valueOptions.contains(w)) {
      if (i + 1 >= words.size()) {
        *error = QStringLiteral("%1 needs a value").arg(w);
        return false;
      }
      // The next word is taken as it stands, even if it starts with "--". A repeated option keeps
      // its last value.
      values_.insert(w, words[++i]);
    } else if (switches.contains(w)) {
      switches_.insert(w);
    } else {
      *error = QStringLiteral("unknown option %1").arg(w);
      return false;
    }
  }
  return true;
}

void out(const QString& text) {
  const QByteArray b = text.toUtf8() + '\n';
  fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

int fail(const QString& text) {
  const QByteArray b = "orvo-handheld: " + text.toUtf8() + '\n';
  fwrite(b.constData(), 1, size_t(b.size()), stderr);
  return kFailed;
}

int usage(const QString& text) {
  fail(text);
  return kUsage;
}

bool parseNumber(const QString& text, qint64 min, qint64 max, qint64* value) {
  bool ok = false;
  qint64 v = 0;
  // The prefix is cut off before conversion: "0x10" gives 16, while "010" is read as decimal 10.
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    v = text.mid(2).toLongLong(&ok, 16);
  } else {
    v = text.toLongLong(&ok, 10);
  }
  if (!ok || v < min || v > max) return false;
  *value = v;
  return true;
}

bool parseVersion(const QString& text, int max, int* major, int* minor) {
  const QStringList parts = text.split(QLatin1Char('.'));
  // "3.10" gives 3 and 10; "3" and "3.5.1" are refused.
  if (parts.size() != 2) return false;
  qint64 a, b;
  if (!parseNumber(parts[0], 0, max, &a) || !parseNumber(parts[1], 0, max, &b)) return false;
  *major = int(a);
  *minor = int(b);
  return true;
}

bool parseFourCC(const QString& text, quint32* value) {
  // Length decides first, so four characters are never a number: "0x12" becomes the code
  // 0x30783132.
  if (text.size() == 4) {
    for (QChar c : text) {
      if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    }
    *value = platform::readBE<uint32_t>(text.toLatin1().constData());
    return true;
  }
  qint64 v;
  if (!text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || !parseNumber(text, 0, 0xFFFFFFFFLL, &v)) {
    return false;
  }
  *value = quint32(v);
  return true;
}

QString fourCCText(quint32 value) {
  QString s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((value >> shift) & 0xFF);
    // One unprintable byte turns the whole value into hexadecimal: 1 gives "0x00000001". Where
    // char is signed, bytes above 0x7F are negative and fail the first test.
    if (c < 0x20 || c > 0x7E) return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
    s += QLatin1Char(c);
  }
  return s;
}

bool toHandheldText(const QString& text, QByteArray* bytes) {
  const QByteArray b = platform::toCp1252(text);
  // Converting back and comparing finds characters that were lost or replaced on the way.
  if (platform::fromCp1252(b) != text) return false;
  *bytes = b;
  return true;
}

QString showBytes(const QByteArray& bytes) {
  QString s;
  for (char ch : bytes) {
    const quint8 c = quint8(ch);
    // Control characters, the backslash and the bytes Windows-1252 leaves undefined are
    // shown as escapes so that the output reads back unambiguously.
    const bool escape =
        c < 0x20 || c == 0x7F || c == '\\' || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
    if (escape) {
      s += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    } else {
      // Windows-1252 uses one byte for a character, so each byte can be converted alone.
      s += platform::fromCp1252(QByteArray(1, ch));
    }
  }
  return s;
}

QString attributeText(quint8 a) {
  QString s;
  s += (a & handheld::recattr::kDeleted) ? QLatin1Char('D') : QLatin1Char('-');
  s += (a & handheld::recattr::kDirty) ? QLatin1Char('M') : QLatin1Char('-');
  s += (a & handheld::recattr::kBusy) ? QLatin1Char('B') : QLatin1Char('-');
  s += (a & handheld::recattr::kSecret) ? QLatin1Char('P') : QLatin1Char('-');
  s += (a & handheld::recattr::kArchived) ? QLatin1Char('A') : QLatin1Char('-');
  return s;
}

std::unique_ptr<handheld::Device> openDevice(const QString& folder) {
  QString error;
  auto device = handheld::Device::open(folder, &error);
  if (!device) fail(error);
  return device;
}

int saveDevice(handheld::Device& device) {
  QString error;
  if (!device.save(&error)) return fail(error);
  return kOk;
}

handheld::Database* findDatabase(handheld::Device& device, const QString& name, const Args& args) {
  qint64 card = 0;
  if (args.has(QStringLiteral("--card")) && !parseNumber(args.value(QStringLiteral("--card")), 0, 1, &card)) {
    fail(QStringLiteral("--card takes 0 or 1"));
    return nullptr;
  }
  QByteArray bytes;
  // A name that cannot be converted cannot exist on the handheld, so it gets the same message as a
  // missing one.
  handheld::Database* db = toHandheldText(name, &bytes) ? device.findDatabase(bytes, int(card)) : nullptr;
  if (!db) fail(QStringLiteral("no database \"%1\" on card %2").arg(name).arg(card));
  return db;
}

QString codeText(quint32 code) {
  // toUpper also changes the prefix, so that is put back last: 0x400a becomes "0X400A", then
  // "0x400A".
  return QStringLiteral("0x%1")
      .arg(code, 4, 16, QLatin1Char('0'))
      .toUpper()
      .replace(QLatin1String("0X"), QLatin1String("0x"));
}

}  // namespace cli
