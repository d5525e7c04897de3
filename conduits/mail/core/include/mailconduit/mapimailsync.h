#pragma once
// The adapters over Simple MAPI: CMapiMailSync builds and reads the Simple MAPI message
// structures; CSimpleMapiMailSync calls libmapi32.so; CMapi16MailSync passes each call
// through the thunk to a 16-bit MAPI.
#include <QString>
#include <deque>
#include <vector>

#include "mailconduit/mailsync.h"
#include "mapi32/mapi.h"
#include "platform/library.h"

namespace mailconduit {

class CMapiMailSync : public CMailSync {
 public:
  CMapiMailSync(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                CMailSettings& settings);

  void BuildOutgoing(const CMessage& message) override;
  void ConvertIncoming(CMessage& message) override;
  void ParseDate(uint32_t* time) override;
  void FormatDate(uint32_t time) override;
  void ReleaseOutgoing() override;

  const mapi32::MapiMessage& outgoing() const { return outgoing_; }

 protected:
  // The end of ReadCurrent for every MAPI form: a failed read (result not 0) is logged
  // and answered; a message read becomes the current one and its buffer is freed.
  int32_t TakeReadMessage(int32_t result);
  // Deletes the attachment files of the message read last: only regular files (never a
  // link) inside an attachment folder of the adapter library's own.
  void deleteAttachmentFiles();
  // The name the "ngw:" rule passes on.
  static QString resolvableName(const QString& name);
  static QString unquotedName(QString name);

  mapi32::LHANDLE session_ = 0;
  mapi32::MapiMessage outgoing_{};
  mapi32::MapiMessage* read_ = nullptr;
  mapi32::MapiRecipDesc* resolved_ = nullptr;
  QString dateText_;

 private:
  char* keep(const QString& text);
  std::deque<QByteArray> texts_;
  mapi32::MapiRecipDesc originator_{};
  std::vector<mapi32::MapiRecipDesc> recipients_;
};

class CSimpleMapiMailSync : public CMapiMailSync {
 public:
  using CMapiMailSync::CMapiMailSync;
  ~CSimpleMapiMailSync() override;

  int32_t SendMail(CMessage& message) override;
  int32_t FindNext() override;
  int32_t DeleteCurrent() override;
  int32_t MarkCurrentRead() override;
  int32_t ReadCurrent() override;
  int32_t FreeReadMessage() override;
  int32_t ResolveName(const QString& name, QString* displayName, QString* address) override;
  int32_t Logon() override;
  int32_t Logoff() override;

 private:
  template <typename Fn>
  Fn entry(const char* name) {
    return library_.isLoaded() ? library_.function<Fn>(name) : nullptr;
  }
  platform::Library library_;
};

}  // namespace mailconduit
