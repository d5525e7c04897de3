/*
 * Builds the modal uninstall warning and recolours its optional picture to suit the palette. The
 * constructor creates the controls and the layout but leaves picture and text empty. OnInitDialog
 * fills them: the stored pattern becomes a file name, loadPicture turns the file into a pixmap,
 * and the dialog is then sized to what it holds.
 */
#include "warningdialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/messagebox.h"
#include "values.h"

namespace webuninst {

namespace {

// Dialog units of the template (138 x 74) in pixels of the dialog's font.
QSize dialogUnits(const QFontMetrics& fm, int x, int y) {
  const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The sample has 52 letters, so dividing by 26 gives twice the average width, and adding 1
  // before halving rounds it. An advance of 364 gives 14, then 7; with a font height of 16 the
  // template's 138 x 74 units become 241 x 148 pixels.
  const int baseX = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
  const int baseY = fm.height();
  return QSize(x * baseX / 4, y * baseY / 8);
}

}  // namespace

QPixmap loadPicture(const QString& fileName, const QPalette& palette) {
  QImage image(fileName);
  if (image.isNull()) return {};
  image = image.convertToFormat(QImage::Format_RGB32);
  // Read before the loop, which overwrites this very pixel with the background colour.
  const QRgb transparent = image.pixel(0, 0);
  const QRgb background = palette.color(QPalette::Window).rgb();
  const QRgb shadow = palette.color(QPalette::Dark).rgb();
  const QRgb face = palette.color(QPalette::Button).rgb();
  const QRgb light = palette.color(QPalette::Midlight).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The top byte of an RGB32 pixel carries no colour, while qRgb sets it to 0xFF; forcing it
      // here lets the comparisons depend on colour alone.
      const QRgb p = line[x] | 0xFF000000u;
      // Tested first, so a picture whose corner is one of the three greys shows that grey as
      // background, not as a shade.
      if (p == (transparent | 0xFF000000u)) {
        line[x] = background;
      } else if (p == qRgb(128, 128, 128)) {
        line[x] = shadow;
      } else if (p == qRgb(192, 192, 192)) {
        line[x] = face;
      } else if (p == qRgb(223, 223, 223)) {
        line[x] = light;
      }
    }
  }
  return QPixmap::fromImage(image);
}

WarningDialog::WarningDialog(QWidget* owner, const QString& warning)
    : platform::Dialog(owner, kTemplate), warning_(warning) {
  setWindowTitle(QStringLiteral("Skeinlink Uninstall - Warning"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);

  picture_ = new QLabel(this);
  platform::setControlId(picture_, kPicture);
  picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* heading = new QLabel(QStringLiteral("Removing Skeinlink will disable:"), this);
  platform::setControlId(heading, kHeading);
  text_ = new QLabel(this);
  platform::setControlId(text_, kWarning);
  text_->setWordWrap(true);
  // Plain text keeps anything in the stored message that looks like markup visible as typed.
  text_->setTextFormat(Qt::PlainText);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->addWidget(heading);
  texts->addWidget(text_, 1);
  auto* top = new QHBoxLayout;
  top->addWidget(picture_, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(makeButton(QStringLiteral("OK"), platform::IDOK, true));
  buttons->addWidget(makeButton(QStringLiteral("Cancel"), platform::IDCANCEL));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  // The template's size is the least the dialog takes; a long text or a large picture
  // makes it grow instead of being cut.
  setMinimumSize(dialogUnits(fontMetrics(), 138, 74));
}

void WarningDialog::OnInitDialog() {
  if (const auto pattern = readValue(kBitmapFileName)) {
    const QPixmap pixmap = loadPicture(bitmapFileName(*pattern), palette());
    if (!pixmap.isNull()) picture_->setPixmap(pixmap);
  }
  // A hidden label takes no room in the layout, so without a picture the texts start at the left
  // edge.
  picture_->setVisible(picture_->pixmap().isNull() == false);
  text_->setText(warning_);
  // Must follow the picture and the text, since both decide the size the layout asks for.
  adjustSize();
}

}  // namespace webuninst
