#pragma once
// A user's mail configuration: section "Mail" of sync.ini in the user's folder, read and
// written through the maker's settings store (userstore). The password is kept scrambled
// in the file and plain in memory only; it is never logged.
#include <QString>
#include <cstdint>

namespace mailconduit {

class CMailSettings {
 public:
  // Load results besides 0 (go on) and the store's code.
  static constexpr int kNotSetUp = -1;

  // Finds sync.ini from the conduit's folder (its parent, normally the user's folder),
  // reads the values and warns once when mail is not set up. 0, kNotSetUp, or the store's
  // code when it cannot be read (storeFailed() then tells it apart from not set up).
  int Load(const QString& path);
  // Writes the seven values as one batch (a failure leaves the section as it was): 0,
  // or -1.
  int Save();

  // After a failed Load: whether the store could not be read, and why (naming sync.ini).
  bool storeFailed() const { return storeFailed_; }
  QString storeError() const { return storeError_; }

  // The folder Load looks for sync.ini in.
  static QString settingsFolder(const QString& path);

  QString Gateway, Interface, Profile, PostOffice, System, UserAccount, Unused, Password;

 private:
  void warn(const QString& iniFile);
  uint32_t id_ = 0;
  bool opened_ = false;
  bool storeFailed_ = false;
  QString storeError_;
};

}  // namespace mailconduit
