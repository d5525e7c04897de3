#pragma once
// What the mail conduit remembers of a message, its recipients and the handheld's mail
// preferences, and the lists that hold them. A list's positions are 0 to count-1; an
// append takes the next one.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mailconduit {

struct CRecipient {
  int32_t kind = 0;  // 1 To, 2 copy, 3 blind copy; 0 another class
  QString name;
  QString address;
  bool operator==(const CRecipient&) const = default;
};

class CRecipientMgr {
 public:
  void Append(std::unique_ptr<CRecipient> recipient) { items_.push_back(std::move(recipient)); }
  CRecipient* At(int position) const;
  int Count() const { return int(items_.size()); }
  void RemoveAll() { items_.clear(); }
  // From *position on, the first recipient of the kind; *position is left on it (or on
  // the count when there is none).
  CRecipient* NextOfKind(int* position, int32_t kind) const;
  bool operator==(const CRecipientMgr& other) const;

 private:
  std::vector<std::unique_ptr<CRecipient>> items_;
};

// Handheld states of a message.
constexpr int32_t kUnchanged = 0;
constexpr int32_t kModifiedOnHandheld = 2;
constexpr int32_t kDeletedOnHandheld = 4;

struct CMessage {
  int32_t handheldState = kUnchanged;  // not kept in mail.dat
  uint32_t recordId = 0;               // 0 = none
  QString desktopId;
  uint32_t reference[2] = {0, 0};  // not kept in mail.dat
  int32_t category = 0;            // 0 inbox, 1 outbox, 2 deleted, 3, 4
  int32_t readOnDesktop = 0;
  int32_t readOnHandheld = 0;
  int32_t dropped = 0;  // not kept in mail.dat
  int32_t onHandheld = 0;
  uint32_t date = 0;  // seconds since 1970 UTC; 0 = no date
  QString subject;
  QString senderName;
  QString senderAddress;
  QString body;          // CR LF line ends
  int32_t priority = 1;  // 0 high, 1 normal, 2 low
  int32_t confirmRead = 0;
  int32_t confirmDelivery = 0;
  int32_t signature = 0;
  int32_t cutOnHandheld = 0;
  QString conversationId;
  int32_t toCount = 0;
  int32_t copyCount = 0;
  int32_t blindCopyCount = 0;
  int32_t spare[2] = {0, 0};
  CRecipientMgr recipients;

  bool hasReference() const { return reference[0] != 0 || reference[1] != 0; }
  void addRecipient(int32_t kind, const QString& name, const QString& address);
};

class CMessageMgr {
 public:
  void Append(std::unique_ptr<CMessage> message) { items_.push_back(std::move(message)); }
  CMessage* At(int position) const;
  int Count() const { return int(items_.size()); }
  // Deletes the message at the position and puts the new one there; false when the
  // position holds none.
  bool ReplaceAt(int position, std::unique_ptr<CMessage> message);
  void RemoveAll() { items_.clear(); }
  // Takes every dropped message out of the list.
  void RemoveDropped();

  CMessage* FindById(uint32_t recordId, int* position = nullptr) const;
  CMessage* FindByDesktopId(const QString& id) const;
  // Same date and subject, with no desktop id and no reference.
  CMessage* FindUnlinked(const CMessage& message) const;
  // The envelope match: not on the handheld, dated less than 60 s after the message,
  // same subject, sender address and category, same body (or, for a message cut on
  // the handheld, the record's body cut to the listed one's length).
  CMessage* FindByEnvelope(const CMessage& message) const;

 private:
  std::vector<std::unique_ptr<CMessage>> items_;
};

struct CFilterType {
  int32_t kind = 0;  // 0 To, 1 From, 2 Subject
  QString word;
};

class CFilterTypeMgr {
 public:
  void Append(std::unique_ptr<CFilterType> word) { items_.push_back(std::move(word)); }
  CFilterType* At(int position) const;
  int Count() const { return int(items_.size()); }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<CFilterType>> items_;
};

// Filter modes.
constexpr int32_t kModeAll = 0;
constexpr int32_t kModeSendOnly = 1;
constexpr int32_t kModeUnreadOnly = 3;
constexpr int32_t kModeIgnoreWords = 100;
constexpr int32_t kModeRetrieveWords = 101;

struct CFilter {
  QString signature;
  int32_t truncation = 4000;
  int32_t mode = kModeAll;
  int32_t highPriority = 1;
  int32_t counts[3] = {0, 0, 0};
  CFilterTypeMgr words;
};

// Whether a message going to the handheld passes the filter.
bool PassesFilter(const CFilter& filter, const CMessage& message);

}  // namespace mailconduit
