#pragma once
// The start of the Tidewell settings program: one running copy ("Brevant Conduit
// Manager"; a second start brings the first one's window forward and ends), the users of
// the desktop root, the help file, the conduit table, then the window.
#include <QString>
#include <memory>
#include <vector>

#include "condsettings/condsettings_ui_export.h"
#include "condsettings/conduittable.h"

class CUserMgr;

namespace condsettings {

class MainDialog;

class CONDSETTINGS_UI_EXPORT CondSettingsApp {
 public:
  CondSettingsApp();
  ~CondSettingsApp();
  CondSettingsApp(const CondSettingsApp&) = delete;
  CondSettingsApp& operator=(const CondSettingsApp&) = delete;

  // Gives the exit code: 0 after the window closed or when another copy runs, 1 when the
  // start failed (after its message).
  int run();

  MainDialog* dialog() const { return dialog_; }
  // The help file it set: "Tidewell.hlp" in the add-on's folder ("Path" of its key), else
  // the name alone.
  QString helpFile() const { return helpFile_; }
  const std::vector<CConduitEntry>& table() const { return table_; }

 private:
  bool loadUsers();

  std::unique_ptr<CUserMgr> users_;
  std::vector<CConduitEntry> table_;
  QString helpFile_;
  MainDialog* dialog_ = nullptr;
};

}  // namespace condsettings
