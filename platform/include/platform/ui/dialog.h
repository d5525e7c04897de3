#pragma once
// Dialogs built in code. Every control whose id the program's texts name carries that id
// (setControlId), so that code and tests reach it with findControl / GetDlgItem.
// DoModal answers IDOK (1) or IDCANCEL (2), or the code given to EndDialog.
#include <QDialog>
#include <QRect>
#include <cstdint>

#include "platform/messages.h"
#include "platform/ui/platform_ui_export.h"

class QPushButton;

namespace platform {

// Control ids are kept in a dynamic property of the widget.
constexpr char kControlIdProperty[] = "orvoControlId";
PLATFORM_UI_EXPORT void setControlId(QWidget* control, int id);
// The control's id; 0 when it has none.
PLATFORM_UI_EXPORT int controlId(const QWidget* control);
// The first descendant of `parent` (children before grandchildren are not preferred:
// the widgets are searched in the order they were made, depth first) that carries `id`.
// Other windows below `parent` (dialogs, sheets it owns) are not searched.
PLATFORM_UI_EXPORT QWidget* findControl(const QWidget* parent, int id);
template <typename T>
T* findControl(const QWidget* parent, int id) {
  return qobject_cast<T*>(findControl(parent, id));
}

// Dialog units in pixels for a template's font: a horizontal unit is a quarter of the
// font's average letter width (the 52 Latin letters), a vertical unit an eighth of its
// height. Forms built in code from a template place their controls through these.
PLATFORM_UI_EXPORT QSize dialogUnitsToPixels(const QFont& font, int x, int y);
PLATFORM_UI_EXPORT QRect dialogUnitsToPixels(const QFont& font, const QRect& units);

class PLATFORM_UI_EXPORT Dialog : public QDialog, public MessageTarget {
 public:
  explicit Dialog(QWidget* parent = nullptr, uint32_t templateId = 0);
  ~Dialog() override;

  uint32_t templateId() const { return templateId_; }

  // Runs the dialog modally. OnInitDialog comes first; a dialog that ends itself there
  // is never shown and answers the code it gave.
  int DoModal();
  // Shows the dialog without waiting (OnInitDialog first). False when it ended itself
  // while being set up.
  bool Create();
  // Ends the dialog with `result` (the answer of DoModal).
  void EndDialog(int result);

  QWidget* GetDlgItem(int id) const { return findControl(this, id); }
  template <typename T>
  T* item(int id) const {
    return findControl<T>(this, id);
  }

  // A push button carrying `id`. IDOK runs OnOK, IDCANCEL OnCancel, any other id
  // OnButton(id). The default button answers Enter.
  QPushButton* makeButton(const QString& text, int id, bool isDefault = false);

  void accept() override;  // Enter on the default button, or accepted by code
  void reject() override;  // Escape, or closing the window

 protected:
  // Set-up before the dialog shows; the base does nothing.
  virtual void OnInitDialog();
  // OK and Cancel: the base ends the dialog with IDOK / IDCANCEL. A dialog that checks
  // its fields overrides OnOK and returns without ending to stay open.
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnButton(int id);

 private:
  void initOnce();

  uint32_t templateId_;
  bool initialised_ = false;
  bool ended_ = false;
  int endResult_ = 0;
};

}  // namespace platform
