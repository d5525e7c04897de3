#pragma once
// The window model every script-built window shares. Each concrete class derives from
// its Qt widget and from WzWind (or WzControl): a four-character name, a place in a tree
// of parents and children, a value as text, flags, an optional constraint and a command
// path along which presses and changes travel up to the page and the wizard window.
//
// The WzWind tree owns its children. A child being deleted leaves its parent's list and,
// through QObject, its Qt parent, so nothing is deleted twice whichever side goes first.
// Commands and notifications travel as numbers (the script's vocabulary); the concrete
// classes feed them from their widgets' Qt signals.
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "regwizard/engine/regwizard_engine_export.h"

class QWidget;

namespace regwizard::engine {

class Constraint;
class WzFont;
struct WizardContext;
class WzWind;

// Commands and notifications.
namespace command {
inline constexpr int kStateChanged = 1001;          // argument: the new state
inline constexpr int kEntryChosen = 1002;           // list index, or 1-based menu position
inline constexpr int kCheckedChanged = 1003;        // argument: the newly checked button
inline constexpr int kFocusPrevious = 1004;         // radio button on Shift+Tab
inline constexpr int kFocusNext = 1005;             // radio button on Tab
inline constexpr int kRegistrationRecorded = 1006;  // argument: "R" and the letter
inline constexpr int kEditLeft = 1007;              // a text field lost the focus
inline constexpr int kBack = 2000;
inline constexpr int kNext = 2001;
inline constexpr int kBackTwo = 2004;
inline constexpr int kForwardTwo = 2005;
inline constexpr int kPageRule = 2011;
inline constexpr int kPersonalBack = 2012;
inline constexpr int kPersonalNext = 2013;
inline constexpr int kSubmit = 810;
inline constexpr int kCancel = 811;
inline constexpr int kCancelNever = 812;
inline constexpr int kQuit = 2999;
inline constexpr int kChooseMethod = 822;
}  // namespace command

// What a command carries: a number, a window (the checked button of 1003) or a text
// (the "R" and letter of 1006).
struct CommandArg {
  CommandArg() = default;
  CommandArg(int n) : number(n) {}  // NOLINT: a number is the usual argument
  int number = 0;
  WzWind* window = nullptr;
  QByteArray text;
};

class REGWIZARD_ENGINE_EXPORT WzWind {
 public:
  static constexpr qsizetype kValidatedLength = 99;  // the part of a value a constraint sees

  // `platformWindow` is the widget this object stands for (null for one without a window).
  explicit WzWind(QWidget* platformWindow);
  // Sets closing on the whole subtree (no notification goes out), deletes the children
  // and leaves the parent's list and every listener list.
  virtual ~WzWind();
  WzWind(const WzWind&) = delete;
  WzWind& operator=(const WzWind&) = delete;

  QWidget* platformWindow() const { return window_; }
  WzWind* parentWindow() const { return parent_; }

  // The window's rectangle in its parent (empty without a window).
  virtual QRect windowRect() const;
  // Moves and sizes the window without changing its place among its siblings.
  virtual void setWindowRect(const QRect& rect);
  void moveWindowBy(int dx, int dy);
  void moveWindowTo(int x, int y);
  void resizeWindow(int width, int height);
  virtual void showWindow(bool show);

  const QByteArray& name() const { return name_; }
  void setName(QByteArrayView name) { name_ = name.first(std::min<qsizetype>(name.size(), 4)).toByteArray(); }

  // The window's text (Windows-1252). The base keeps it as the widget's window title;
  // classes whose widget shows a text override both.
  virtual void setWindowText(QByteArrayView text);
  virtual QByteArray windowText() const;
  // By default the value is the alternate value when there is one, else the text, and
  // setting it sets the text.
  virtual void setValue(QByteArrayView value);
  virtual QByteArray value() const;
  // The value read as a decimal number (leading blanks and sign; what follows the digits
  // is ignored).
  long valueNumber() const;

  virtual void enableWindow(bool enable);
  virtual bool isWindowEnabled() const;

  // The command operation: by default hands the command to the parent; a window
  // without a parent drops it.
  virtual void command(WzWind& sender, int command, const CommandArg& argument);
  // Unless closing: this window's command operation with itself as sender, then each
  // listener's in the order they were added.
  void notify(int command, const CommandArg& argument = {});
  void addListener(WzWind& listener);

  int countChildren() const { return static_cast<int>(children_.size()); }
  // Takes the child into this window's tree and returns it.
  WzWind& addChild(std::unique_ptr<WzWind> child);
  // Gives a child (and its subtree) back to the caller; null when it is not a child.
  std::unique_ptr<WzWind> takeChild(WzWind& child);
  // Children in creation order.
  std::vector<WzWind*> childWindows() const;
  // This window when its name matches, else the first match among the children, depth
  // first in creation order.
  WzWind* findByName(QByteArrayView name);
  WzWind* findByText(QByteArrayView text);
  // Finds a window by name and shows or hides it.
  void showChild(QByteArrayView name, bool show);

  uint32_t flags() const { return flags_; }
  uint32_t setFlags(uint32_t flags);  // returns the old flags
  uint32_t addFlags(uint32_t flags);  // ORs them in, returns the old flags

  void setClosing() { closing_ = true; }
  bool isClosing() const { return closing_; }

  void setConstraint(const Constraint* constraint) { constraint_ = constraint; }
  const Constraint* constraint() const { return constraint_; }
  // True without a constraint; else the constraint's check of the value's first 99
  // characters (which shows its message when it fails).
  virtual bool validate(const WizardContext& context);

  // Gives the window the focus; classes with a text select start..end (end -1: to the end).
  virtual void selectText(int start, int end);
  // The font's face, its alignment letters and its colour as the text colour.
  virtual void applyFont(const WzFont& font);
  // The font's alignment letters (first L, C or R; second T or none); nothing by default.
  virtual void applyAlignment(char first, char second);
  // A plain line around the window (windows that are frames).
  virtual void addBorder();
  // A text "label^value" becomes the text "label" and the alternate value "value".
  void splitCaret();
  // The builder's ENDGROUP step for the last group created; nothing by default.
  virtual void endGroup();

  const std::optional<QByteArray>& alternateValue() const { return alternate_; }
  void setAlternateValue(std::optional<QByteArray> value) { alternate_ = std::move(value); }
  const QByteArray& listName() const { return listName_; }
  void setListName(QByteArrayView name) { listName_ = name.toByteArray(); }
  QColor textColour() const { return textColour_; }

 private:
  void detachChild(WzWind* child);
  void markClosing();

  QWidget* window_;
  QByteArray name_ = "????";
  WzWind* parent_ = nullptr;
  std::vector<std::unique_ptr<WzWind>> children_;
  std::vector<WzWind*> listeners_;    // not owned
  std::vector<WzWind*> listeningTo_;  // the windows whose listener this one is
  uint32_t flags_ = 0;
  bool closing_ = false;
  const Constraint* constraint_ = nullptr;
  std::optional<QByteArray> alternate_;
  QByteArray listName_;
  QColor textColour_ = Qt::black;
};

// What controls the user operates share: a state and the command they send.
class REGWIZARD_ENGINE_EXPORT WzControl : public WzWind {
 public:
  using WzWind::WzWind;

  void setStateFromText(QByteArrayView text);
  // Notifies kStateChanged with n, then stores n.
  virtual void setState(int n);
  virtual int state() const { return state_; }
  QByteArray stateText() const { return QByteArray::number(state()); }

  void setUserNumber(int32_t number) { userNumber_ = number; }
  int32_t userNumber() const { return userNumber_; }
  int setCommandNumber(int command);  // returns the old one
  int commandNumber() const { return command_; }

  // A boolean control (flag 0x2) has the empty value while its state is 0, and "1" or a
  // text beginning with "T" sets its state to 1, anything else to 0.
  QByteArray value() const override;
  void setValue(QByteArrayView value) override;

 protected:
  // Stores the state without notifying (for classes whose widget changed it).
  void storeState(int n) { state_ = n; }

 private:
  int32_t userNumber_ = 0;
  int command_ = 0;
  int state_ = 0;
};

}  // namespace regwizard::engine
