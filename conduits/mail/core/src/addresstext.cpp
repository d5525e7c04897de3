/*
 * Takes mail address texts apart, puts them together again, and rejoins the wrapped lines of a
 * message text. A recipient list is consumed item by item; an item can then be split into name and
 * address, formatted back as "address (name)" or reduced to a lower-case form. The functions keep
 * no state between calls. The gateway mark comes from the mail texts, so its wording decides where
 * an address is cut.
 */
#include "mailconduit/addresstext.h"

#include "mailconduit/mailtexts.h"

namespace mailconduit {

namespace {

// Takes off one matching pair only. The size test keeps a lone quote, which would otherwise count
// as both the start and the end of a pair.
QString withoutQuotes(QString text) {
  if (text.size() >= 2 && ((text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) ||
                           (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))))
    text = text.mid(1, text.size() - 2);
  return text;
}

// The text between the first "<" and the next ">" (or the end).
QString betweenAngles(const QString& text) {
  const qsizetype lt = text.indexOf(QLatin1Char('<'));
  if (lt < 0) return {};
  const qsizetype gt = text.indexOf(QLatin1Char('>'), lt + 1);
  return text.mid(lt + 1, gt < 0 ? -1 : gt - lt - 1);
}

bool isSeparator(QChar c) { return c == u'\r' || c == u'\n' || c == u',' || c == u';'; }

bool isAsciiPunct(QChar c) {
  const ushort u = c.unicode();
  return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

// The text after `marker` in `text` up to (not including) `end`, or to the end.
QString valueAfter(const QString& text, const QString& marker, QChar end) {
  const qsizetype at = text.indexOf(marker);
  if (at < 0) return {};
  const qsizetype from = at + marker.size();
  const qsizetype stop = text.indexOf(end, from);
  return text.mid(from, stop < 0 ? -1 : stop - from);
}

}  // namespace

QString CanonicalAddress(const QString& text) {
  const qsizetype paren = text.indexOf(QLatin1Char('('));
  return (paren < 0 ? text : text.left(paren)).trimmed().toLower();
}

QString NamePart(const QString& text) {
  QString name;
  const bool hasAt = text.contains(QLatin1Char('@'));
  const bool hasAngle = text.contains(QLatin1Char('<'));
  if (!hasAt || !hasAngle) {
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    if (paren >= 0) {
      name = text.mid(paren + 1).trimmed();
      if (name.endsWith(QLatin1Char(')'))) name.chop(1);
      if (name.contains(QLatin1Char('@')) && name.contains(QLatin1Char('<'))) name = betweenAngles(name);
    } else {
      name = text;
    }
  } else {
    name = text.left(text.indexOf(QLatin1Char('<'))).trimmed();
    if (name.isEmpty()) name = betweenAngles(text);
  }
  return withoutQuotes(name.trimmed()).trimmed();
}

QString AddressPart(const QString& text) {
  if (!text.contains(QLatin1Char('@'))) return text.trimmed();
  QString a = text;
  qsizetype at = a.indexOf(QLatin1String("smtp:"));
  if (at < 0) at = a.indexOf(QLatin1String("SMTP:"));
  if (at >= 0) a = a.mid(at + 5);
  if (a.contains(QLatin1Char('<'))) a = betweenAngles(a);
  if (const qsizetype paren = a.indexOf(QLatin1Char('(')); paren >= 0) a = a.left(paren);
  const QString gateway = mailText(text::kAt);
  if (const qsizetype g = a.indexOf(gateway); g >= 0 && a.left(g).contains(QLatin1Char('@'))) a = a.left(g);
  return a.trimmed();
}

// Every call on a non-empty rest shortens it. "; , a@b; c" gives "a@b" and leaves " c"; the next
// call gives "c" and leaves nothing. An empty item does not by itself mean the end: " , b" gives
// an empty item and leaves " b".
QString NextListItem(QString* rest) {
  QString r = *rest;
  while (!r.isEmpty() && r.back().isSpace()) r.chop(1);
  qsizetype i = 0;
  while (i < r.size() && isSeparator(r[i])) {
    ++i;
    while (i < r.size() && (r[i] == u' ' || r[i] == u'\t')) ++i;
  }
  qsizetype end = i;
  while (end < r.size() && !isSeparator(r[end])) ++end;
  const QString item = r.mid(i, end - i).trimmed();
  *rest = end < r.size() ? r.mid(end + 1) : QString();
  return item;
}

QString FormatAddress(const QString& address, const QString& name) {
  if (name.isEmpty() || name.compare(address, Qt::CaseInsensitive) == 0) return address;
  // The two-argument arg fills both places in one pass, so a "%2" inside the address is not taken
  // for a place to fill.
  return QStringLiteral("%1 (%2)").arg(address, name);
}

// The first prefix found decides the form, even if that form then yields no name. Names come back
// in lower case, as the work is done on a lower-case copy. An address with neither a prefix nor
// the gateway mark gives an empty name.
QString NameFromAddress(const QString& address) {
  const QString a = address.trimmed().toLower();
  if (a.isEmpty()) return {};
  QString name;
  if (a.contains(QLatin1String("ex:")) || a.contains(QLatin1String("ms:"))) {
    const qsizetype slash = a.lastIndexOf(QLatin1Char('/'));
    name = slash < 0 ? QString() : a.mid(slash + 1);
  } else if (const qsizetype smtp = a.indexOf(QLatin1String("smtp:")); smtp >= 0) {
    const QString after = a.mid(smtp + 5);
    const qsizetype lt = after.indexOf(QLatin1Char('<'));
    name = lt < 0 ? QString() : after.left(lt);
  } else if (const qsizetype mhs = a.indexOf(QLatin1String("mhs:")); mhs >= 0) {
    const QString after = a.mid(mhs + 4);
    const qsizetype at = after.indexOf(QLatin1Char('@'));
    name = at < 0 ? after : after.left(at);
  } else if (const qsizetype x400 = a.indexOf(QLatin1String("x400:")); x400 >= 0) {
    const QString after = a.mid(x400 + 5);
    const QString given = valueAfter(after, QStringLiteral("g="), u';');
    const QString surname = valueAfter(after, QStringLiteral("s="), u';');
    name = given.isEmpty() || surname.isEmpty() ? given + surname : given + QLatin1Char(' ') + surname;
  } else if (const qsizetype x500 = a.indexOf(QLatin1String("x500:")); x500 >= 0) {
    name = valueAfter(a.mid(x500 + 5), QStringLiteral("cn="), u'/');
  } else {
    const QString gateway = mailText(text::kAt);
    const qsizetype g = a.indexOf(gateway);
    if (g >= 0 && a.left(g).contains(QLatin1Char('@'))) {
      name = a.left(g);
      const qsizetype lt = name.indexOf(QLatin1Char('<'));
      if (lt >= 0) name = name.left(lt);
    }
  }
  return name.trimmed();
}

QString ReplaceAll(const QString& text, const QString& from, const QString& to,
                   const std::function<void()>& yield) {
  // An empty `from` would match at each position without moving on, and the loop would not end.
  if (from.isEmpty()) return text;
  QString out;
  out.reserve(text.size());
  qsizetype pos = 0;
  qsizetype nextYield = 4096;
  while (pos < text.size()) {
    const qsizetype at = text.indexOf(from, pos);
    const qsizetype end = at < 0 ? text.size() : at;
    out += QStringView(text).mid(pos, end - pos);
    if (at < 0) break;
    out += to;
    // The search goes on behind the match in the source, not in `out`, so a `to` that contains
    // `from` is not replaced again.
    pos = at + from.size();
    if (yield && text.size() > 4096 && pos >= nextYield) {
      yield();
      nextYield = pos + 4096;
    }
  }
  return out;
}

QString UnwrapText(const QString& text) {
  const qsizetype n = text.size();
  QString out;
  out.reserve(n);
  qsizetype mark = -1;  // the last carriage return, or the character the distance counts from
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    if (c != u'\r') {
      out += c;
      ++i;
      continue;
    }
    // Only a line of some length counts as wrapped. The first line needs 43 characters; after a
    // kept CR LF the line feed counts as one, so 42 are enough. The second test makes sure that
    // text[f] exists even after a line feed is skipped.
    if (i - mark - 1 > 42 && n - i - 1 >= 2) {
      qsizetype f = i + 1;
      if (text[f] == u'\n') ++f;
      if (f < n && text[f] != u'\r') {
        qsizetype g = f + 1;
        while (g < n && text[g] == u' ') ++g;
        // Looks at the next line's second character, or the first non-blank one after it. A digit
        // or punctuation there keeps the break, so lines starting "1. " or "--" stay on their own,
        // as does a line of a single character.
        const bool keep =
            g >= n || text[g] == u'\r' || text[g] == u'\n' || text[g].isDigit() || isAsciiPunct(text[g]);
        if (!keep) {
          while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
          out += QLatin1Char(' ');
          // Copying goes on at the next line's first character; blanks it starts with are
          // passed over, so no character of the text is lost and one space joins.
          const qsizetype resume = text[f] == u' ' ? g : f;
          // The joined line is measured from its own first character. With the old mark the line
          // before it would count too, and a short line would lose its break.
          mark = resume - 1;
          i = resume;
          continue;
        }
      }
    }
    out += c;
    mark = i;
    ++i;
  }
  return out;
}

}  // namespace mailconduit
