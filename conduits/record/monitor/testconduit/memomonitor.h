#pragma once
// A record conduit over the memo table, for the framework's tests and tools: memo text
// on the handheld as NUL-terminated Windows-1252 bytes.
#include "conduitmonitor/conduitmonitor.h"

namespace testconduit {

// The memo's room on the handheld, its terminator included.
constexpr int kMemoRecordBuffer = 4096;

class MemoConverter : public conduitmonitor::RecordConverter {
 public:
  long ToHandheld(const rectables::CBaseRecord& record, SyncRecordBlock& block) override;
  long FromHandheld(const SyncRecordBlock& block, rectables::CBaseRecord& record) override;
  long AppInfoToCategories(const QByteArray& block, rectables::CCategoryMgr& categories) override;
  long CategoriesToAppInfo(const rectables::CCategoryMgr& categories, QByteArray& block) override;

 private:
  QByteArray text_;  // a handheld text converted for the desktop
};

class MemoMonitor : public conduitmonitor::ConduitMonitor {
 public:
  MemoMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
              const platform::ResourceModule* resources);

  long CreateTable(std::unique_ptr<rectables::CBaseTable>& table) override;
  long CreateRecord(std::unique_ptr<rectables::CBaseRecord>& record, rectables::CBaseTable& table) override;
  QString DescribeRecord(const rectables::CBaseRecord& record) override;
  QString GetDisplayName() override;
};

// The conduit's strings: the log texts.
const platform::ResourceModule& memoResources();

}  // namespace testconduit
