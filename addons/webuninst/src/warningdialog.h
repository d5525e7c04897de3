#pragma once
// Dialog 101: what removing Skeinlink will disable, with OK to go on and Cancel to stop.
#include "platform/ui/dialog.h"

class QLabel;

namespace webuninst {

class WarningDialog : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplate = 101;
  static constexpr int kPicture = 1000;
  static constexpr int kWarning = 1001;
  static constexpr int kHeading = -1;

  WarningDialog(QWidget* owner, const QString& warning);

 protected:
  // Loads the optional picture and puts the warning text in place.
  void OnInitDialog() override;

 private:
  QString warning_;
  QLabel* picture_;
  QLabel* text_;
};

// Loads a picture file at its natural size, as the dialog shows it: the colour of the
// top-left pixel becomes the dialog's background, and the three classic greys become
// the palette's shades. A null pixmap when the file cannot be read.
QPixmap loadPicture(const QString& fileName, const QPalette& palette);

}  // namespace webuninst
