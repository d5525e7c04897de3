#pragma once
// Private to the adapter: texts and records between the caller's buffers and the store's
// messages. Texts cross in Windows-1252; nothing is read or written outside a buffer.
#include <QByteArray>
#include <QString>

#include "maildir/mailmessage.h"
#include "vim32/vim.h"

namespace vim32 {

// A text of the caller: the bytes up to the terminator, at most `size` of them.
QString textFrom(const char* data, qsizetype size);
// A terminated text of the caller (null: empty).
QString textFrom(const char* text);
// Puts a text into a buffer of `size` bytes, cut to fit with its terminator. False when the
// buffer cannot hold even the terminator.
bool putText(void* buffer, uint32_t size, const QString& text);

// A person as the records carry one, and back.
void fillName(VimName* record, const maildir::MailAddress& person);
maildir::MailAddress personOf(const VimName& record);

// "Name <address>", an address or a name: the owner of a session.
maildir::MailAddress ownerFrom(const QString& text);
// A sending address: "address at gateway" is the address when it holds "@"; the store hands
// every message to the user's mail program.
QString sendingAddress(const QString& address);

}  // namespace vim32
