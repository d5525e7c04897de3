#pragma once
// A mail store on disk: a folder of Maildirs that any Maildir mail program can open.
// "incoming" is the inbox, "outgoing" what waits for the user's mail program to send,
// "sent" and "Trash" what was moved away. Each Maildir has tmp, new and cur; missing
// ones are made private (0700).
//
// A message is named by its Maildir unique name (the file name up to ":"). A message in
// new is unread; in cur it is read when its flags hold "S". Only regular files whose names
// do not start with "." count; links and anything else are passed over.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace maildir {

inline constexpr char kIncoming[] = "incoming";
inline constexpr char kOutgoing[] = "outgoing";
inline constexpr char kSent[] = "sent";
inline constexpr char kTrash[] = "Trash";

// Longest unique name taken (Simple MAPI's message id buffer holds 512 bytes).
inline constexpr int kMaxUniqueNameLength = 511;
// Largest message file read.
inline constexpr qint64 kMaxMessageSize = 64 * 1024 * 1024;

class MaildirStore {
 public:
  explicit MaildirStore(QString root);

  QString root() const { return root_; }
  // Makes the store's Maildirs where missing. False with *error naming the folder.
  bool prepare(QString* error = nullptr);

  // Writes a message whole under tmp, then moves it into new (0600): a reader never sees
  // half a message. The new file's path, or empty with *error naming the file.
  QString deliver(const QString& folder, const QByteArray& message, QString* error = nullptr);

  // The messages of a Maildir: new then cur, each sorted by unique name.
  QStringList list(const QString& folder);

  struct Entry {
    QString path;
    bool inNew = false;
    QString flags;  // the letters after ":2,"
    bool seen() const { return flags.contains(QLatin1Char('S')); }
  };
  // Where a message of the folder is now; none when it is gone.
  std::optional<Entry> locate(const QString& folder, const QString& uniqueName);
  // The message's bytes. False with *error when it is gone, too large or unreadable.
  bool read(const QString& folder, const QString& uniqueName, QByteArray* bytes, Entry* entry,
            QString* error = nullptr);
  // Marks read: a message in new moves to cur with "S"; one in cur gains "S".
  bool markSeen(const QString& folder, const QString& uniqueName, QString* error = nullptr);
  bool remove(const QString& folder, const QString& uniqueName, QString* error = nullptr);
  // Moves the message into another Maildir of the store, keeping its name and flags.
  bool moveTo(const QString& folder, const QString& uniqueName, const QString& target,
              QString* error = nullptr);

 private:
  QString maildir(const QString& folder) const { return root_ + QLatin1Char('/') + folder; }
  void scan(const QString& folder, QStringList* names);
  QString root_;
  // Where each message of a folder was last seen, so that a lookup needs no directory scan.
  QHash<QString, QHash<QString, Entry>> known_;
};

// The unique name of a Maildir file name; empty for a name that is not a message.
QString uniqueNameOf(const QString& fileName);

}  // namespace maildir
