#pragma once
// The stored form of a handheld password, shared by the desktop program, the
// synchronisation manager and the handheld simulator: 32 bytes, a 16-byte salt followed
// by 16 bytes of PBKDF2-HMAC-SHA256 of the lower-cased text. All 32 bytes zero means "no
// password". The text is lower-cased here, so every caller compares alike. The stored
// bytes are a secret: never log or show them. The form stays as it is, the lower-casing
// too: users.dat and the handhelds keep it. It never crosses a network connection; it is
// the password input of the link's key exchange there (docs/wire-protocol.md).
//
// The salt is the user's: made from the user's id and name, which the desktop and the
// handheld both know, so the same password set again gives the same form and a PC that
// holds the form keeps syncing over the network. Forms made before (with a random salt)
// stay valid: a salt is read from the form, never made again for a comparison.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "password/password_export.h"

namespace password {

constexpr int kStoredSize = 32;
constexpr int kSaltSize = 16;
constexpr int kMaxTypedLength = 31;
constexpr int kIterations = 100000;

// The salt of a user's forms: the first 16 bytes of SHA-256 over a label, the id (4
// bytes, least significant first) and the name as the handheld holds it (Windows-1252).
PASSWORD_EXPORT QByteArray userSalt(uint32_t userId, const QByteArray& userName);

// The stored form of a user's password (the user's salt). An empty text gives the
// all-zero "no password" form.
PASSWORD_EXPORT QByteArray scramble(const QString& text, uint32_t userId, const QByteArray& userName);

// The stored form of the text with a given salt (16 bytes).
PASSWORD_EXPORT QByteArray scrambleWithSalt(const QString& text, const QByteArray& salt);

// True when the stored bytes hold no password (all zero, or empty).
PASSWORD_EXPORT bool isNoPassword(const QByteArray& stored);

// Whether the typed text matches the stored 32 bytes. False when either is missing
// (stored not 32 bytes, or the stored form is "no password" and the text is not empty).
PASSWORD_EXPORT bool scrambledEquals(const QByteArray& stored, const QString& typed);

}  // namespace password

// The name the desktop's callers use (non-zero on a match).
PASSWORD_EXPORT int PasswordMatches(const QByteArray& stored, const QString& typed);
