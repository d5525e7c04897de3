#pragma once
// The desktop options: the user's "password required" flag from xtrauser.dat in the
// user's folder, and the suite-wide values from the settings. The shell owns one object
// and lends it to the modules (0xBECA); the modules read its fields, so their order is
// part of the contract and stays as it is.
#include <QString>

#include "deskcore/deskcore_core_export.h"
#include "deskcore/user.h"

class DESKCORE_CORE_EXPORT CDesktopOptions {
 public:
  CDesktopOptions();
  // SetUser(user), then LoadOptions().
  explicit CDesktopOptions(const CUser* user);

  int IsPasswordRequired() const { return m_bPasswordRequired; }
  void SetPasswordRequired(int on) { m_bPasswordRequired = on; }
  int IsConfirmOnDelete() const { return m_bConfirmDelete; }
  void SetConfirmOnDelete(int on) { m_bConfirmDelete = on; }
  int IsAutoArchive() const { return m_bAutoArchive; }
  void SetAutoArchive(int on) { m_bAutoArchive = on; }
  int IsAlarmSet() const { return m_bAlarmOn; }
  void SetAlarmSet(int on) { m_bAlarmOn = on; }
  int IsShowingPrivate() const { return m_bShowPrivate; }
  void SetShowingPrivate(int on) { m_bShowPrivate = on; }
  int GetWorkDayBegins() const { return m_nWorkDayBegins; }
  void SetWorkDayBegins(int hour) { m_nWorkDayBegins = hour; }
  int GetWorkWeekBegins() const { return m_nWorkWeekBegins; }
  void SetWorkWeekBegins(int day) { m_nWorkWeekBegins = day; }
  int GetAlarmAdvance() const { return m_nAlarmAdvance; }
  void SetAlarmAdvance(int n) { m_nAlarmAdvance = n; }
  int GetAlarmAdvUnit() const { return m_nAlarmAdvUnit; }
  void SetAlarmAdvUnit(int unit) { m_nAlarmAdvUnit = unit; }
  // Short name of the module shown first.
  QString GetStartupApp() const { return m_strStartupApp; }
  void SetStartupApp(const QString& name) { m_strStartupApp = name; }
  // The desktop root folder.
  QString GetDataDir() const { return m_strDataDir; }
  void SetDataDir(const QString& folder) { m_strDataDir = folder; }
  // Full path of the user's xtrauser.dat (set by SetUser).
  QString GetUserFile() const { return m_strUserFile; }

  void SetDefaultUserOptions() { m_bPasswordRequired = 0; }

  // The per-user file becomes <Core\Path>/<user folder>/xtrauser.dat; an empty Core\Path
  // stands for the suite's data folder. A user folder name that would lead out of the
  // root (CUserMgr::SafeUserFolderPath) gives no file: errorString() says so, loading
  // keeps "password required" on and saving fails.
  void SetUser(const CUser* user);

  void LoadOptions();
  // False when the per-user file or the settings could not be written (the settings are
  // tried even when the file failed); errorString() then names each fault.
  bool SaveOptions();
  // A missing file clears "password required". A file that exists but cannot be read
  // as the two items sets it (a lost file must not open the login) and is reported in
  // errorString().
  void LoadPerUserOptions();
  bool SavePerUserOptions();
  void LoadAppWideOptions();
  // False, with errorString(), when the settings batch failed (nothing of it was written).
  bool SaveAppWideOptions();

  // The two items of xtrauser.dat: the text "1" (ignored when read) and the flag.
  void Serialize(platform::ArchiveWriter& ar) const;
  bool Serialize(platform::ArchiveReader& ar);

  // The last problem with the per-user file or the settings, empty when there was none.
  const QString& errorString() const { return m_lastError; }

 private:
  int m_bPasswordRequired = 0;
  int m_bConfirmDelete = 1;
  int m_bAutoArchive = 1;
  int m_bAlarmOn = 0;
  int m_bShowPrivate = 0;
  int m_nWorkDayBegins = 0;
  int m_nWorkWeekBegins = 0;
  int m_nAlarmAdvance = 5;
  int m_nAlarmAdvUnit = 0;
  QString m_strStartupApp;
  QString m_strDataDir;
  QString m_strUserFile;

  QString m_lastError;
  bool m_bUnsafeFolder = false;  // the user's folder name was refused
};
