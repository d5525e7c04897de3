#pragma once
// One object per conduit library, built once at start-up and kept in three run lists
// (record conduits, install handlers, the backup conduit). The library is loaded only
// for one call and freed straight after.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "conduitapi/conduit_api.h"
#include "platform/library.h"
#include "vexlink/vexlink_engine_export.h"

class CUser;
class CUserMgr;

namespace vexlink {

class CConduitList;
class CHandheldUser;
class CSyncTask;

enum class ConduitKind { Record, Install, Backup };

// The folder of the program's libraries (the adapter, deskcore, the record tables):
// ../lib beside the program, or ORVO_LIB_DIR when set.
VEXLINK_ENGINE_EXPORT QString programLibraryFolder();
// The older-interface adapter library's path.
VEXLINK_ENGINE_EXPORT QString adapterLibraryPath();
// The suite's own backup conduit (libbackconduit.so), which flash mode always runs.
inline constexpr char kOwnBackupLibrary[] = "libbackconduit.so";
VEXLINK_ENGINE_EXPORT QString ownBackupLibraryPath();

class VEXLINK_ENGINE_EXPORT CConduitDLL {
 public:
  struct Entry {
    uint32_t creator = 0;
    QString key;  // registry key text (install handlers: the handler's name)
    QString library;
    QString programPath;
    QString displayName;
    QString folder;
    int priority = 2;
    QStringList localFiles;
    QStringList remoteNames;
  };

  explicit CConduitDLL(const Entry& entry);
  virtual ~CConduitDLL();
  CConduitDLL(const CConduitDLL&) = delete;
  CConduitDLL& operator=(const CConduitDLL&) = delete;

  virtual ConduitKind Kind() const { return ConduitKind::Record; }

  virtual bool LocalFileName(int index, QString& text) const;
  // Chooses the sync type for this operation; false when nothing is chosen.
  virtual bool ChooseSyncType(CHandheldUser& handheld, CUser& user, const CSyncTask* task, int32_t& type);
  // The remote names: the task's databases when it has any (array and count), else the
  // registry's names in the slots. Names that do not fit a slot are added to *dropped.
  virtual bool FillRemoteNames(const CSyncTask* task, SyncProperties& properties, QStringList* dropped);
  // The conduit's folder below the user's: made when missing (unless makeFolder is
  // false), and placed with the local file name. False when the folder is unsafe or
  // cannot be made.
  virtual bool FillFolder(const CUserMgr& users, const CUser& user, SyncProperties& properties,
                          bool makeFolder = true);
  virtual int DefaultSyncType(int32_t& type);
  int DefaultActionIndex(int& index);
  virtual bool ActionLabel(int preference, QString& text) const;
  // Asks the conduit to configure itself; result 0 accepted, -1 cancelled.
  int Configure(const CUser& user, SyncPreferenceRecord& record, int& result);

  bool Load();
  void Free();
  bool IsLoaded() const { return library_.isLoaded(); }
  QString LoadError() const { return library_.errorString(); }
  int32_t Open(ProgressCallback callback, SyncProperties* properties);
  uint32_t GetVersion();
  uint32_t GetMfcVersion();
  QString GetDisplayName(const ConduitInfoRequest* request = nullptr);
  QString DisplayNameWithLoad();
  // Loads, asks the class-library version, the display name and the default sync type,
  // frees. False when the library cannot be loaded.
  bool Probe();

  uint32_t Creator() const { return entry_.creator; }
  const QString& Key() const { return entry_.key; }
  const QString& Library() const { return entry_.library; }
  void SetLibrary(const QString& library) { entry_.library = library; }
  const QString& ProgramPath() const { return entry_.programPath; }
  void SetProgramPath(const QString& path) { entry_.programPath = path; }
  const QString& Folder() const { return entry_.folder; }
  int Priority() const { return entry_.priority; }
  int Position() const { return position_; }
  void SetPosition(int position) { position_ = position; }
  const QStringList& RemoteNames() const { return entry_.remoteNames; }

 protected:
  int32_t typeFromDefault(int32_t fallback);
  Entry entry_;
  platform::Library library_;
  int position_ = 0;
  uint32_t mfcVersion_ = 0xFFFFFFFF;  // not asked yet
  int32_t defaultSyncType_ = -1;
  bool nameAsked_ = false;
  std::vector<QByteArray> nameStorage_;  // the registry's names while placed in a record
};

class VEXLINK_ENGINE_EXPORT CInstallConduitDLL : public CConduitDLL {
 public:
  CInstallConduitDLL(const Entry& entry, uint32_t areaCode) : CConduitDLL(entry), areaCode_(areaCode) {}
  ConduitKind Kind() const override { return ConduitKind::Install; }
  bool LocalFileName(int index, QString& text) const override;
  bool ChooseSyncType(CHandheldUser& handheld, CUser& user, const CSyncTask* task, int32_t& type) override;
  bool FillRemoteNames(const CSyncTask* task, SyncProperties& properties, QStringList* dropped) override;
  int DefaultSyncType(int32_t& type) override;
  bool ActionLabel(int preference, QString& text) const override;
  uint32_t AreaCode() const { return areaCode_; }
  int32_t LastChosenType() const { return lastType_; }

 private:
  uint32_t areaCode_;
  int32_t lastType_ = -1;
};

class VEXLINK_ENGINE_EXPORT CBackupConduitDLL : public CConduitDLL {
 public:
  explicit CBackupConduitDLL(const Entry& entry) : CConduitDLL(entry) {}
  ConduitKind Kind() const override { return ConduitKind::Backup; }
  bool ChooseSyncType(CHandheldUser& handheld, CUser& user, const CSyncTask* task, int32_t& type) override;
  bool FillRemoteNames(const CSyncTask* task, SyncProperties& properties, QStringList* dropped) override;
  int DefaultSyncType(int32_t& type) override;
};

// One of the three run lists; it owns its objects.
class VEXLINK_ENGINE_EXPORT CConduitList {
 public:
  // Reads the conduit registry: kind-0 entries, then kind-1 entries. Entries whose
  // library cannot be loaded, or whose priority is outside 0 to 4, are left out; each
  // gets a line in *problems.
  int BuildRecordConduits(QStringList* problems = nullptr);
  int BuildInstallHandlers(QStringList* problems = nullptr);
  int BuildBackupConduit(QStringList* problems = nullptr);

  bool Insert(std::unique_ptr<CConduitDLL> conduit);
  CConduitDLL* Find(uint32_t creator) const;
  CConduitDLL* GetAt(int index) const;
  int GetCount() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::unique_ptr<CConduitDLL>> items_;
};

// The version a conduit reports runs here (0x101 to 0x200).
constexpr bool ConduitVersionRuns(uint32_t version) { return conduitVersionRuns(version); }

}  // namespace vexlink
