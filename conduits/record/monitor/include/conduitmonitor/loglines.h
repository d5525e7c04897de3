#pragma once
// The synchronisation log lines of the record conduits: the texts 3311-3391 (and the
// run-mark lines 3400, 3401), the entry code of each line, the heading rule and the
// warning blocks. Every line goes to the user's log through LogWriteEntry; a text loaded
// from a string table is filled with typed arguments (synclog::formatEntry), never used
// as a printf format of its own.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/resources.h"

namespace conduitmonitor {

// String ids of the conduits' log texts.
namespace text {
constexpr uint32_t kCheckConnections = 3311;
constexpr uint32_t kHandheldMemoryFull = 3312;
constexpr uint32_t kDiskFull = 3313;
constexpr uint32_t kDesktop = 3314;
constexpr uint32_t kNotCopiedToHandheld = 3315;
constexpr uint32_t kNotPurged = 3316;
constexpr uint32_t kNotDeletedOnHandheld = 3317;
constexpr uint32_t kNotModifiedOnHandheld = 3318;
constexpr uint32_t kNotCopiedToDesktop = 3319;
constexpr uint32_t kNextNotRead = 3322;
constexpr uint32_t kOnly15Categories = 3323;
constexpr uint32_t kChangedToUnfiled = 3324;
constexpr uint32_t kNotSorted = 3345;
constexpr uint32_t kNotArchived = 3346;
constexpr uint32_t kNotSaved = 3347;
constexpr uint32_t kInstall = 3349;
constexpr uint32_t kSystem = 3350;
constexpr uint32_t kInstalledFile = 3351;
constexpr uint32_t kInvalidFileDeleted = 3352;
constexpr uint32_t kRestore = 3353;
constexpr uint32_t kInstallFailed = 3354;
constexpr uint32_t kAlreadyExists = 3355;
constexpr uint32_t kHandheldMemoryFull3 = 3368;
constexpr uint32_t kDoNothing = 3369;
constexpr uint32_t kCategoryNotMoved = 3372;
constexpr uint32_t kCategoryDeleted = 3373;
constexpr uint32_t kBothModified = 3374;
constexpr uint32_t kBothModifiedNotArchived = 3375;
constexpr uint32_t kModifiedAndDeleted = 3376;
constexpr uint32_t kFewerDesktopRecords = 3378;
constexpr uint32_t kMoreDesktopRecords = 3379;
constexpr uint32_t kExpense = 3382;
constexpr uint32_t kCurrencyChanged = 3385;
constexpr uint32_t kCurrencyOverwritten = 3386;
constexpr uint32_t kBefore1970 = 3387;
constexpr uint32_t kRepairFromHandheld = 3390;
constexpr uint32_t kRepairFromDesktop = 3391;
constexpr uint32_t kLastRunUnfinished = 3400;
constexpr uint32_t kLastCopyUnfinished = 3401;
constexpr uint32_t kCurrencyNotHeld = 3402;
}  // namespace text

// Entry codes of the lines.
namespace code {
constexpr int kPlain = -1;
constexpr int kBothModified = 0;
constexpr int kBothModifiedNotArchived = 1;
constexpr int kModifiedAndDeleted = 2;
constexpr int kOnly15Categories = 3;
constexpr int kCategoryDeleted = 4;
constexpr int kBefore1970 = 5;
constexpr int kCurrencyChanged = 6;
constexpr int kCategoryNotMoved = 7;
constexpr int kNextNotRead = 8;
constexpr int kNotCopiedToHandheld = 9;
constexpr int kNotPurged = 10;
constexpr int kNotModifiedOnHandheld = 11;
constexpr int kInstallWarning = 11;
constexpr int kNotDeletedOnHandheld = 12;
constexpr int kNotCopiedToDesktop = 13;
constexpr int kCountsDiffer = 14;
constexpr int kNotSorted = 15;
constexpr int kNotArchived = 16;
constexpr int kNotSaved = 17;
constexpr int kStarted = 19;
constexpr int kSuccess = 20;
constexpr int kFailure = 21;
constexpr int kBackupWarning = 22;
}  // namespace code

// The English texts of the block, for a conduit's own string table (its language
// library is looked up first).
const std::vector<platform::StringEntry>& logStrings();
// A conduit's table with the log texts added (the conduit's own entries win).
std::vector<platform::StringEntry> withLogStrings(std::initializer_list<platform::StringEntry> own);

// Writes the lines of one conduit run.
class LogLines {
 public:
  // resources: the conduit's module (language library first); displayName: the
  // conduit's name for headings and closing lines.
  LogLines(const platform::ResourceModule* resources, std::function<QString()> displayName);

  QString text(uint32_t id) const;
  // A loaded text filled with up to three arguments, in order.
  QString formatted(uint32_t id, std::initializer_list<QString> args) const;
  // The memory hint by ROM version (3368 from 3.0 on, else 3312).
  uint32_t memoryHint(uint32_t romVersion) const;

  void entry(const QString& text, int code);
  void plain(const QString& line) { entry(line, code::kPlain); }
  // "-- " + display name, only while the log holds no error.
  void heading();

  // The blocks of the conduits' warnings, each with its heading.
  void notCopiedToHandheld(const QString& description, uint32_t romVersion);
  void notPurged();
  void notDeletedOnHandheld(const QString& description);
  void notModifiedOnHandheld(const QString& description);
  void notCopiedToDesktop(const QString& description);
  void nextNotRead();
  void notSorted();
  void notArchived(const QString& reason);
  void notSaved(const QString& reason);
  void only15Categories(const QString& categoryName);
  void categoryDeleted(bool onHandheld, const QString& categoryName);
  void categoryNotMoved(const QString& categoryName);
  void bothModified(const QString& description);
  void bothModifiedNotArchived(const QString& description);
  void modifiedAndDeleted(const QString& description);
  void counts(uint32_t textId, long desktopCount, long handheldCount);
  // An expense dated before 1970 was moved into 1970 (the description cut to 127).
  void movedTo1970(const QString& description);
  // A custom currency changed on both sides: the desktop's overwrote the handheld's
  // (no heading).
  void customCurrencyOverwritten(const QString& handheldName, const QString& desktopName);
  void customCurrencyNotHeld(const QString& name);
  void runMarkFound(uint32_t textId);
  // The start line (empty, 19) and the closing line (display name, 20 or 21).
  void started();
  void closing(int closingCode);

  // Tests see every line written (code, text).
  std::function<void(int, const QString&)> observer;

 private:
  const platform::ResourceModule* resources_;
  std::function<QString()> displayName_;
};

}  // namespace conduitmonitor
