/*
 * Reads the arguments once from left to right into an Options and checks each value as it is
 * taken. What concerns several options together is checked after the loop, since they may come in
 * any order. The first bad argument ends the parse with a reason in error, and the Options may
 * then be partly filled, so it counts only when parse returned true. A repeated option replaces
 * its earlier value, while each --conduit adds one more run, kept in the order given.
 */
#include "runoptions.h"

#include <algorithm>

#include "platform/bytes.h"
#include "platform/paths.h"

namespace conduitrun {

namespace {

// Takes a whole decimal number from low to high, both included. Empty text or trailing letters
// fail, and out then keeps its value.
bool number(const QString& text, int low, int high, int* out) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < low || v > high) return false;
  *out = v;
  return true;
}

// One plain name: no folder separators, not "." or "..", no control characters.
bool plainName(const QString& name) {
  return platform::isPlainName(name) &&
         std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// The first character lands in the highest byte: "memo" gives 0x6D656D6F.
bool fourCC(const QString& text, uint32_t* out) {
  const QByteArray b = text.toLatin1();
  if (b.size() != 4 || text.size() != 4) return false;
  *out = platform::ByteReader(b, platform::ByteOrder::BigEndian).u32();
  return true;
}

}  // namespace

bool parse(const QStringList& args, Options* o, QString* error) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Takes the next argument and moves i onto it, so the loop goes on behind the value.
    auto value = [&](QString* out) {
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("%1 needs a value").arg(a);
        return false;
      }
      *out = args[++i];
      return true;
    };
    QString v;
    if (a == "--tcp") {
      int port = 0;
      if (!value(&v)) return false;
      // Port 0 is refused because a tcpPort of 0 means that no --tcp was given.
      if (!number(v, 1, 65535, &port)) {
        *error = QStringLiteral("--tcp takes a port 1..65535");
        return false;
      }
      o->tcpPort = static_cast<uint16_t>(port);
    } else if (a == "--serial") {
      if (!value(&o->serialPath)) return false;
    } else if (a == "--root") {
      if (!value(&o->root)) return false;
    } else if (a == "--user") {
      if (!value(&o->user)) return false;
      if (!plainName(o->user)) {
        *error = QStringLiteral("the user name must be a plain name");
        return false;
      }
    } else if (a == "--first-op") {
      int k = 0;
      if (!value(&v)) return false;
      if (!number(v, 0, 2, &k)) {
        *error = QStringLiteral("--first-op takes 0, 1 or 2");
        return false;
      }
      o->firstOperation = k;
    } else if (a == "--conduit") {
      ConduitSpec c;
      const QStringList rest = args.mid(i + 1);
      int taken = 0;
      while (taken < rest.size() && !rest[taken].startsWith(QLatin1String("--"))) ++taken;
      // REMOTE and CREATOR come together or not at all, so five words are refused.
      if (taken != 4 && taken != 6) {
        *error = QStringLiteral("--conduit takes LIBRARY TYPE FOLDER FILE [REMOTE CREATOR]");
        return false;
      }
      c.library = rest[0];
      int type = 0;
      if (!number(rest[1], 0, 7, &type)) {
        *error = QStringLiteral("the sync type is a number 0..7");
        return false;
      }
      c.syncType = type;
      c.folder = rest[2];
      c.file = rest[3];
      if (!plainName(c.folder) || !plainName(c.file)) {
        *error = QStringLiteral("FOLDER and FILE must be plain names");
        return false;
      }
      if (taken == 6) {
        c.remote = rest[4];
        if (c.remote.isEmpty() || c.remote.toLatin1().size() > 31) {
          *error = QStringLiteral("REMOTE has 1 to 31 characters");
          return false;
        }
        if (!fourCC(rest[5], &c.creator)) {
          *error = QStringLiteral("CREATOR has four characters");
          return false;
        }
      }
      o->conduits.append(c);
      // Stops on the conduit's last word, and the loop's own ++i goes past it: with --conduit at 6
      // and four words, i becomes 10 and then 11.
      i += taken;
    } else {
      *error = QStringLiteral("unknown argument %1").arg(a);
      return false;
    }
  }
  // The two sides are equal when both options are given and also when neither is.
  if ((o->tcpPort != 0) == !o->serialPath.isEmpty()) {
    *error = QStringLiteral("give one of --tcp PORT and --serial PATH");
    return false;
  }
  if (o->root.isEmpty() || o->user.isEmpty() || o->conduits.isEmpty()) {
    *error = QStringLiteral("--root, --user and at least one --conduit are needed");
    return false;
  }
  return true;
}

}  // namespace conduitrun
