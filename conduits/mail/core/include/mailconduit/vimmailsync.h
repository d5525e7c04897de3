#pragma once
// The adapter over VIM: libvim32.so, loaded from the program's library folder ("vim32") or
// from the folder the Notes client's ini file names ("notesvim32"). VIM names messages by
// two-value references, so the run's current message is its reference and the current id
// stays empty.
#include <QString>

#include "mailconduit/mailsync.h"
#include "platform/library.h"
#include "vim32/vim.h"

namespace mailconduit {

// What VIM adapters share: the record format, and dates as VIM packs them.
class CVimMailBase : public CMailSync {
 public:
  CVimMailBase(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
               CMailSettings& settings);

  // The packed pair to a time value (local time); a packed date of -1 is no date.
  void ParseDate(uint32_t* time) override;
  // A time value to the packed pair; no date (0) gives 0 in both.
  void FormatDate(uint32_t time) override;

  int32_t packedDate = -1;
  int32_t packedTime = -1;
};

class CVimMailSync : public CVimMailBase {
 public:
  static constexpr int kBatchSize = 10;

  using CVimMailBase::CVimMailBase;
  ~CVimMailSync() override;

  int32_t SendMail(CMessage& message) override;
  int32_t FindNext() override;
  int32_t DeleteCurrent() override;
  int32_t MarkCurrentRead() override;
  int32_t ReadCurrent() override;
  int32_t ResolveName(const QString& name, QString* displayName, QString* address) override;
  void BuildOutgoing(const CMessage& message) override;
  void ConvertIncoming(CMessage& message) override;
  int32_t Logon() override;
  int32_t Logoff() override;

 private:
  template <typename Fn>
  Fn entry(const char* name) {
    return library_.isLoaded() ? library_.function<Fn>(name) : nullptr;
  }
  bool notes() const;
  bool loadLibrary();
  int32_t openSession();
  // The address-book search: 0 with the entry's name and address, -1 when nothing
  // matches or the address book cannot be searched.
  int32_t searchAddressBook(const QString& text, QString* name, QString* address);
  void readItems(CMessage& message);
  void readRecipients(CMessage& message);
  // Closes what is open and ends the library's use; VIMTerminate's answer.
  int32_t release();

  platform::Library library_;
  vim32::VimSession session_ = 0;
  vim32::VimMessage message_ = 0;
  vim32::VimContainer inbox_ = 0;
  vim32::VimRef position_{};
  vim32::VIMBOOL more_ = 0;
  vim32::VimRef references_[kBatchSize] = {};
  vim32::VIMBOOL unread_[kBatchSize] = {};
  vim32::VimAttribDesc descriptors_[2] = {};
  int batchCount_ = 0;
  int index_ = 0;
  // The first failure while the outgoing message was built: it is not sent.
  int32_t buildFailure_ = 0;
};

}  // namespace mailconduit
