#pragma once
// Private to the adapter: what its handles stand for, and the one table of them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "maildir/mailmessage.h"
#include "maildir/store.h"
#include "vim32/vim.h"

#define VIM32_EXPORT extern "C" __attribute__((visibility("default")))

namespace vim32 {

struct Session {
  explicit Session(const QString& root) : store(root) {}
  maildir::MaildirStore store;
  maildir::MailAddress owner;
  // The inbox as it was when the session began: a message's reference is its place here.
  QStringList inbox;
};

struct Container {
  VimSession session = 0;
};

struct Message {
  VimSession session = 0;
  bool created = false;  // being written (else opened from the inbox, read only)
  maildir::MailMessage mail;
  QString conversationId;
  bool unread = false;
  bool nonDeliveryReport = false;
  bool nonReceiptNotification = false;
};

struct ItemReader {
  VimMessage message = 0;
  QByteArray bytes;
  qsizetype offset = 0;
};

struct AddressBook {
  VimSession session = 0;
};

// The objects behind the handles. Handles come from one counter, so a handle never names
// an object of another kind; 0 names none.
class Objects {
 public:
  static Objects& instance();

  bool initialized = false;
  std::map<uint32_t, std::unique_ptr<Session>> sessions;
  std::map<uint32_t, Container> containers;
  std::map<uint32_t, std::unique_ptr<Message>> messages;
  std::map<uint32_t, ItemReader> items;
  std::map<uint32_t, AddressBook> books;

  uint32_t nextHandle() { return ++last_ == 0 ? ++last_ : last_; }
  Session* session(VimSession handle);
  Message* message(VimMessage handle);
  // Closes a session with everything opened through it.
  void closeSession(VimSession handle);
  void closeMessage(VimMessage handle);
  void closeAll();

 private:
  uint32_t last_ = 0;
};

}  // namespace vim32
