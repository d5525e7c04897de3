#pragma once
// The small text routines every mail-system adapter uses: names and addresses taken
// apart and put together for the handheld, lists walked item by item, and desktop text
// that a mail system broke at a fixed width joined again.
#include <QString>
#include <functional>

namespace mailconduit {

// The text before the first "(", trimmed, in lower case.
QString CanonicalAddress(const QString& text);
// The display name in an address text ("Ann <a@b>", "a@b (Ann)", "'Ann'").
QString NamePart(const QString& text);
// The address in an address text ("smtp:", "<...>", "(name)" and " at " gateways dropped).
QString AddressPart(const QString& text);
// Takes the next item of a list (separated by CR, LF, comma or semicolon) off *rest.
QString NextListItem(QString* rest);
// "address (name)", or the address alone when the name is empty or equals it.
QString FormatAddress(const QString& address, const QString& name);
// A display name made from a typed address ("ex:", "smtp:", "mhs:", "x400:", "x500:", " at ").
QString NameFromAddress(const QString& address);
// Every occurrence replaced, left to right; on long texts `yield` is called about once
// per 4,096 characters.
QString ReplaceAll(const QString& text, const QString& from, const QString& to,
                   const std::function<void()>& yield = {});
// Joins lines broken at a fixed width (lines of more than 42 characters followed by a
// line of plain words).
QString UnwrapText(const QString& text);

}  // namespace mailconduit
