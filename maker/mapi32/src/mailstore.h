#pragma once
// The local mail folder the adapter writes into: $ORVO_DATA_HOME/Mail with the Maildir
// folders "incoming", "outgoing" and "sent" (each with tmp, new and cur).
#include <QByteArray>
#include <QString>

// Private to the adapter.

namespace mapi32 {

// The mail folder's root.
QString mailRoot();
// Writes a message into a Maildir folder of the root ("outgoing"): whole under tmp, then
// moved into new, so a reader never sees half a message. The file's name, or empty
// (with `error` set) when it could not be written.
QString deliver(const QString& root, const QString& folder, const QByteArray& message,
                QString* error = nullptr);

}  // namespace mapi32
