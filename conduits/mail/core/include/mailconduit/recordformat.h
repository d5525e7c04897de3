#pragma once
// The handheld's mail record and mail preferences, and their conversion to and from the
// conduit's messages and filter. Records are big-endian, at most 0x7FFF bytes: a packed
// date and time, flags, and eight zero-ended texts in Windows-1252.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "mailconduit/message.h"

namespace mailconduit {

constexpr int kRecordBufferSize = 0x7FFF;

// A handheld record as the run reads and writes it.
struct MailRecord {
  uint32_t id = 0;
  int32_t category = 0;
  uint8_t attributes = 0;  // 0x80 deleted, 0x40 modified
  QByteArray data;
};

class CMailRecordFormat {
 public:
  virtual ~CMailRecordFormat() = default;
  // 0, or -1 when memory for a recipient cannot be had.
  virtual int RecordToMessage(const CFilter& filter, CMessage& message, const MailRecord& record) = 0;
  // -1 without a buffer; otherwise 1 when a text had to be cut or replaced, else 0.
  virtual int MessageToRecord(const CFilter& filter, CMessage& message, MailRecord* record) = 0;
  virtual int PreferencesToFilter(CFilter& filter, const QByteArray& preference) {
    (void)filter, (void)preference;
    return -1;
  }
  virtual QString SignatureText(const QByteArray& preference) = 0;
};

class CStdMailRecordFormat : public CMailRecordFormat {
 public:
  // `userAccount` is the mail settings' UserAccount, for the addressing bits.
  explicit CStdMailRecordFormat(std::function<QString()> userAccount = {}, std::function<void()> yield = {});
  int RecordToMessage(const CFilter& filter, CMessage& message, const MailRecord& record) override;
  int MessageToRecord(const CFilter& filter, CMessage& message, MailRecord* record) override;
  int PreferencesToFilter(CFilter& filter, const QByteArray& preference) override;
  QString SignatureText(const QByteArray& preference) override;

 private:
  int32_t unused_ = 0;
  std::function<QString()> userAccount_;
  std::function<void()> yield_;
};

}  // namespace mailconduit
