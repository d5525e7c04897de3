#pragma once
// Commands by id and their update handlers. A command (a menu item, toolbar button,
// accelerator or WM_COMMAND) is offered along a route of command targets: the frame
// gives it to its active view, the view to its document, then the frame takes it, then
// the application. The first target with a handler runs it. Before a menu or toolbar
// shows a command, its update handler (found along the same route) may enable, check or
// retitle it through a CommandUI; a command that its update handler disables is not run.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/platform_core_export.h"

namespace platform {

// Command and resource ids of the class library that the programs' menus use.
inline constexpr uint32_t ID_SEPARATOR = 0;
inline constexpr uint32_t AFX_IDS_IDLEMESSAGE = 0xE001;    // 57345 "Ready"
inline constexpr uint32_t ID_FILE_OPEN = 0xE101;           // 57601
inline constexpr uint32_t ID_FILE_PAGE_SETUP = 0xE106;     // 57606
inline constexpr uint32_t ID_FILE_PRINT = 0xE107;          // 57607
inline constexpr uint32_t ID_FILE_PRINT_PREVIEW = 0xE109;  // 57609
inline constexpr uint32_t ID_EDIT_COPY = 0xE122;           // 57634
inline constexpr uint32_t ID_EDIT_CUT = 0xE123;            // 57635
inline constexpr uint32_t ID_EDIT_PASTE = 0xE125;          // 57637
inline constexpr uint32_t ID_EDIT_UNDO = 0xE12B;           // 57643
inline constexpr uint32_t ID_APP_ABOUT = 0xE140;           // 57664
inline constexpr uint32_t ID_APP_EXIT = 0xE141;            // 57665
inline constexpr uint32_t ID_HELP_FINDER = 0xE143;         // 57667
inline constexpr uint32_t ID_CONTEXT_HELP = 0xE145;        // 57669
inline constexpr uint32_t ID_HELP = 0xE146;                // 57670
inline constexpr uint32_t AFX_IDW_TOOLBAR = 0xE800;
inline constexpr uint32_t AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr uint32_t AFX_IDW_PANE_FIRST = 0xE900;

// What an update handler sets on the element of one command. Whatever it leaves alone
// stays as it was.
class PLATFORM_CORE_EXPORT CommandUI {
 public:
  explicit CommandUI(uint32_t id) : id_(id) {}
  uint32_t id() const { return id_; }

  void Enable(bool on = true) { enabled_ = on; }
  // 0 clear, 1 checked, 2 indeterminate.
  void SetCheck(int check = 1) { check_ = check; }
  void SetRadio(bool on = true) {
    check_ = on ? 1 : 0;
    radio_ = true;
  }
  void SetText(const QString& text) { text_ = text; }

  std::optional<bool> enabled() const { return enabled_; }
  std::optional<int> check() const { return check_; }
  bool radio() const { return radio_; }
  std::optional<QString> text() const { return text_; }

 private:
  uint32_t id_;
  std::optional<bool> enabled_;
  std::optional<int> check_;
  std::optional<QString> text_;
  bool radio_ = false;
};

enum class CmdMsg {
  Execute,  // run the command
  Update,   // run its update handler on the CommandUI
  Probe,    // only tell whether a command handler exists
};

class PLATFORM_CORE_EXPORT CommandTarget {
 public:
  CommandTarget() = default;
  virtual ~CommandTarget();
  CommandTarget(const CommandTarget&) = delete;
  CommandTarget& operator=(const CommandTarget&) = delete;

  // Handlers of this target. For one id the handler registered last is used, so a
  // derived class (whose constructor runs later) replaces its base's handler.
  void onCommand(uint32_t id, std::function<void()> handler);
  void onCommandRange(uint32_t first, uint32_t last, std::function<void(uint32_t id)> handler);
  void onUpdate(uint32_t id, std::function<void(CommandUI&)> handler);
  void onUpdateRange(uint32_t first, uint32_t last, std::function<void(CommandUI&)> handler);

  // Offers the command to this target and then along its route; true when a handler
  // took it. The base looks at this target's own handlers only.
  virtual bool OnCmdMsg(uint32_t id, CmdMsg kind, CommandUI* ui);

 protected:
  bool handleOwn(uint32_t id, CmdMsg kind, CommandUI* ui);

 private:
  struct Entry {
    uint32_t first;
    uint32_t last;
    std::function<void(uint32_t)> command;
    std::function<void(CommandUI&)> update;
  };
  std::vector<Entry> entries_;
};

// Runs a command through `route` the way menus and accelerators do: its update handler
// is asked first and a disabled command is dropped. True when the command was taken
// (run, or dropped as disabled).
PLATFORM_CORE_EXPORT bool ExecuteCommand(CommandTarget* route, uint32_t id);

}  // namespace platform
