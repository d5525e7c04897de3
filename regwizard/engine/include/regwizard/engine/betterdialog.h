#pragma once
// The base of the wizard's own dialogs, and a static text that paints without erasing.
//
// BetterDialog, when opened, replaces each placeholder control (a direct child whose text
// begins with "BMP_") by a picture window "BMap" (id 333) showing the bitmap resource
// named by the rest of the text, placed just behind the control, which it hides. Static
// texts and buttons paint no background of their own, so pictures show through them.
// OK, Cancel and the command 4 end the dialog with 1, 2 and 4. Subclasses that set up in
// OnInitDialog make their controls first and then call BetterDialog::OnInitDialog.
#include <QIcon>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include <platform/ui/dialog.h>

#include "regwizard/engine/regwizard_engine_export.h"

namespace regwizard::engine {

class CDibWnd;

class REGWIZARD_ENGINE_EXPORT BetterDialog : public platform::Dialog {
 public:
  static constexpr int kPictureId = 333;
  static constexpr int kEndWithFour = 4;

  explicit BetterDialog(uint32_t dialogId, QWidget* parent = nullptr);

  // Options applied when the dialog opens.
  void setBringToFront(bool bring) { bringToFront_ = bring; }
  void setTaskbarEntry(bool entry) { taskbarEntry_ = entry; }
  void setIcon(const QIcon& icon) { icon_ = icon; }

  // The picture windows made for placeholders, in the order of their controls.
  const std::vector<CDibWnd*>& pictures() const { return pictures_; }

 protected:
  void OnInitDialog() override;
  void OnButton(int id) override;
  void showEvent(QShowEvent* event) override;

 private:
  void replacePlaceholders();

  bool bringToFront_ = false;
  bool taskbarEntry_ = false;
  QIcon icon_;
  std::vector<CDibWnd*> pictures_;  // children of the dialog
};

// A static text painted over whatever is behind it, in the dialog font "MS Sans Serif".
class REGWIZARD_ENGINE_EXPORT CNoErase : public QWidget {
 public:
  explicit CNoErase(const QString& text = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace regwizard::engine
