#pragma once
// Script-built buttons: push buttons (PUSHBUTTON) and pop-up menu buttons (POPUP), check
// boxes and radio buttons (CHECKBOX, RADIOBUTTON), the invisible clear button
// (CLEARBUTTON) and the picture buttons (HOVERBUTTON, TOGGLEBUTTON). Each sends its
// command, or its change, along the command path.
#include <QAbstractButton>
#include <QByteArray>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <regwizard/engine/wzwind.h>
#include <regwizard/enginecore/script.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

class QMenu;

namespace regwizard::engine {
class WzStringList;
struct WizardContext;
}  // namespace regwizard::engine

namespace regwizard::wizard {

// A push button that sends its command (argument 0) when clicked; command 0 disables it.
class REGWIZARD_WIZARD_EXPORT WzPushButton : public QPushButton, public engine::WzControl {
 public:
  WzPushButton(QWidget* parent, const engine::StatementArguments& arguments);
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;

 protected:
  virtual void clickedByUser();
};

// A button showing a menu built from a string list: entry i has the id i + 1; "->title"
// starts a sub-menu and "--" ends it; "-|text" starts a new column (a separator here).
// Choosing sets the button's text and the state (id - 1) and tells 1002 with the id.
class REGWIZARD_WIZARD_EXPORT WzPopup : public WzPushButton {
 public:
  static constexpr int kMaxEntries = 800;

  WzPopup(QWidget* parent, const engine::StatementArguments& arguments, const engine::WzStringList& list);

  QMenu* menu() const { return menu_; }
  const QByteArray& placeholder() const { return placeholder_; }
  // Chooses the entry with this menu id.
  void choose(int id);
  // With the required flag, the placeholder is not a choice.
  bool validate(const engine::WizardContext& context) override;

 protected:
  // Opens the menu at the button's top-left corner.
  void clickedByUser() override;

 private:
  void fill(const engine::WzStringList& list);

  QMenu* menu_;
  QByteArray placeholder_;
};

// CHECKBOX (kind 1) or RADIOBUTTON (kind 2). The text wraps and, with the font's second
// letter "T", stands at the top. With flag 0x2 the value is the caption (or the part
// after "^") while checked, else "1"; unchecked it is empty. A radio button in a radio
// group tells 1005 / 1004 on Tab / Shift+Tab.
class REGWIZARD_WIZARD_EXPORT WzStateButton : public QAbstractButton, public engine::WzControl {
 public:
  enum Kind { CheckBox = 1, RadioButton = 2 };

  WzStateButton(QWidget* parent, const engine::StatementArguments& arguments, Kind kind);

  Kind kind() const { return kind_; }
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;
  QByteArray value() const override;
  // "0" or empty unchecks, anything else checks.
  void setValue(QByteArrayView value) override;
  void setState(int n) override;
  void applyAlignment(char first, char second) override;
  QSize sizeHint() const override;
  // Where the text is drawn: right of the check mark, wrapped to the width.
  QRect textArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void nextCheckState() override;
  bool event(QEvent* event) override;

 private:
  QRect indicatorRect() const;

  Kind kind_;
  bool textAtTop_ = false;
};

// An invisible rectangle: a click remembers where it was and sends the command.
class REGWIZARD_WIZARD_EXPORT WzClearButton : public QWidget, public engine::WzControl {
 public:
  WzClearButton(QWidget* parent, const engine::StatementArguments& arguments, engine::WizardContext& context);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  engine::WizardContext& context_;
};

// The picture buttons' up and down bitmaps (base + "U", base + "D"); without them a
// button face with the text.
class REGWIZARD_WIZARD_EXPORT PictureButton : public QAbstractButton, public engine::WzControl {
 public:
  PictureButton(QWidget* parent, const QByteArray& bitmapBase);

  bool hasPictures() const { return !up_.isNull() && !down_.isNull(); }
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;

 protected:
  // Whether the pushed look shows.
  virtual bool showsDown() const = 0;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap up_;
  QPixmap down_;
};

// Shows its down picture while the mouse is over it; a click sends the command.
class REGWIZARD_WIZARD_EXPORT CHoverButton : public PictureButton {
 public:
  CHoverButton(QWidget* parent, const engine::StatementArguments& arguments);

 protected:
  bool showsDown() const override;
};

// Stays down while on; a click switches it (with flag 0x1 only from off to on). Always a
// boolean control: empty while off, else its text.
class REGWIZARD_WIZARD_EXPORT WzToggleButton : public PictureButton {
 public:
  WzToggleButton(QWidget* parent, const engine::StatementArguments& arguments);
  void setState(int n) override;

 protected:
  bool showsDown() const override;
};

}  // namespace regwizard::wizard
