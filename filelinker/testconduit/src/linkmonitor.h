#pragma once
// The memo test conduit with file links: before its record pass, each link of the
// application's Subsc.dat that is due brings its file's records into the desktop table in
// the link's category, in place of the records the link brought last time. The ids the
// handheld gives the new records become the link's record log once the run has completed,
// and the link is then marked updated; a run that does not complete leaves the links as
// they were, so the next one imports again.
#include <QString>
#include <memory>
#include <vector>

#include "filelinker/subinfo.h"
#include "memomonitor.h"
#include "rectables/memo.h"

namespace linkconduit {

class LinkMonitor : public testconduit::MemoMonitor {
 public:
  LinkMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties);
  ~LinkMonitor() override;

  long OpenDesktopTables() override;
  long WriteNewRecord(rectables::CBaseRecord& record) override;

  // After a completed run: the imported links' record logs, last update and force flag.
  void FinishLinks();

 private:
  // A link whose file came in during this run.
  struct Imported {
    int index;  // in the application's links
    QString category;
    std::vector<std::unique_ptr<rectables::CMemoRecord>> records;
    std::vector<uint32_t> ids;  // what the handheld gave them
  };

  void importDueLinks();
  bool importLink(const CSubInfo& link, Imported* imported);
  // Marks the records of the link's record log deleted.
  void dropPreviousRecords(CSubInfo& link);
  QString folder() const;

  std::vector<Imported> imported_;
};

}  // namespace linkconduit
