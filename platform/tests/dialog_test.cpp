#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <set>
#include <string>
#include <utility>

#include "platform/messagebox.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

namespace {

using namespace platform;

constexpr int kNameEdit = 1001;
constexpr int kRemember = 1002;
constexpr int kOptionsGroup = 1003;
constexpr int kReset = 1004;

// A dialog as the programs build them: controls with ids, OK checks the name.
class NameDialog : public Dialog {
 public:
  explicit NameDialog(bool cancelAtOnce = false) : Dialog(nullptr, 130), cancelAtOnce_(cancelAtOnce) {
    setWindowTitle("User");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("&Username:", this));
    auto* edit = new QLineEdit(this);
    setControlId(edit, kNameEdit);
    layout->addWidget(edit);
    auto* group = new QGroupBox("Options", this);
    setControlId(group, kOptionsGroup);
    auto* remember = new QCheckBox("Remember", group);
    setControlId(remember, kRemember);
    (new QVBoxLayout(group))->addWidget(remember);
    layout->addWidget(group);
    layout->addWidget(makeButton("Reset", kReset));
    layout->addWidget(makeButton("OK", IDOK, true));
    layout->addWidget(makeButton("Cancel", IDCANCEL));
  }
  int initCalls = 0;
  int refusals = 0;
  std::vector<int> otherButtons;
  QString name;

 protected:
  void OnInitDialog() override {
    ++initCalls;
    item<QLineEdit>(kNameEdit)->setText("initial");
    if (cancelAtOnce_) EndDialog(IDCANCEL);
  }
  void OnOK() override {
    name = item<QLineEdit>(kNameEdit)->text();
    if (name.trimmed().isEmpty()) {
      ++refusals;  // stays open
      return;
    }
    Dialog::OnOK();
  }
  void OnButton(int id) override {
    otherButtons.push_back(id);
    item<QLineEdit>(kNameEdit)->clear();
  }

 private:
  bool cancelAtOnce_;
};

TEST(Dialog, ControlsAreFoundByIdAtAnyDepth) {
  NameDialog dialog;
  EXPECT_EQ(controlId(dialog.GetDlgItem(kNameEdit)), kNameEdit);
  EXPECT_NE(dialog.item<QCheckBox>(kRemember), nullptr);  // inside the group box
  EXPECT_EQ(dialog.item<QLineEdit>(kRemember), nullptr);  // wrong kind of control
  EXPECT_NE(findControl<QGroupBox>(&dialog, kOptionsGroup), nullptr);
  EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
  EXPECT_EQ(findControl(nullptr, kNameEdit), nullptr);
  EXPECT_EQ(controlId(nullptr), 0);
  EXPECT_EQ(dialog.templateId(), 130u);

  // A window owned by the dialog is a world of its own.
  Dialog inner(&dialog);
  auto* innerEdit = new QLineEdit(&inner);
  setControlId(innerEdit, 2001);
  EXPECT_EQ(dialog.GetDlgItem(2001), nullptr);
  EXPECT_EQ(inner.GetDlgItem(2001), innerEdit);
}

TEST(Dialog, OkRunsTheChecksAndAnswersIdok) {
  NameDialog dialog;
  testsupport::onNextModal([&](QWidget* modal) {
    EXPECT_EQ(modal, &dialog);
    auto* edit = dialog.item<QLineEdit>(kNameEdit);
    EXPECT_EQ(edit->text(), "initial");  // OnInitDialog ran before it showed
    QTest::mouseClick(dialog.item<QPushButton>(kReset), Qt::LeftButton);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_Return);  // the default button: refused, empty name
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(edit, "Anne");
    QTest::mouseClick(dialog.item<QCheckBox>(kRemember), Qt::LeftButton);
    testsupport::renderWidget(&dialog, "platform_dialog_name");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.name, "Anne");
  EXPECT_EQ(dialog.refusals, 1);
  EXPECT_EQ(dialog.otherButtons, std::vector<int>{kReset});
  EXPECT_TRUE(dialog.item<QCheckBox>(kRemember)->isChecked());

  // A second run does not set the dialog up again.
  testsupport::onNextModal(
      [&](QWidget*) { QTest::mouseClick(dialog.item<QPushButton>(IDOK), Qt::LeftButton); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.initCalls, 1);
}

TEST(Dialog, EscapeCancelAndOtherEndings) {
  NameDialog byEscape;
  testsupport::onNextModal([&](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_EQ(byEscape.DoModal(), IDCANCEL);

  NameDialog byButton;
  testsupport::onNextModal(
      [&](QWidget*) { QTest::mouseClick(byButton.item<QPushButton>(IDCANCEL), Qt::LeftButton); });
  EXPECT_EQ(byButton.DoModal(), IDCANCEL);

  NameDialog byClose;
  testsupport::onNextModal([&](QWidget* modal) { modal->close(); });
  EXPECT_EQ(byClose.DoModal(), IDCANCEL);

  NameDialog byCode;
  testsupport::onNextModal([&](QWidget*) { byCode.EndDialog(7); });
  EXPECT_EQ(byCode.DoModal(), 7);

  // Ending itself while being set up: never shown.
  NameDialog atOnce(/*cancelAtOnce=*/true);
  EXPECT_EQ(atOnce.DoModal(), IDCANCEL);
  EXPECT_FALSE(atOnce.isVisible());
  NameDialog modelessAtOnce(true);
  EXPECT_FALSE(modelessAtOnce.Create());
}

TEST(Dialog, ModelessDialogEndsWithoutALoop) {
  NameDialog dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.initCalls, 1);
  QTest::mouseClick(dialog.item<QPushButton>(IDCANCEL), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), IDCANCEL);
}

}  // namespace

TEST(Dialog, DialogUnitsFollowTheFontAndLeaveNoGapsBetweenNeighbours) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  const QSize unit = dialogUnitsToPixels(font, 4, 8);
  // Four horizontal units are one average letter; eight vertical ones the font's height.
  EXPECT_EQ(unit.height(), QFontMetrics(font).height());
  EXPECT_GT(unit.width(), 0);
  // Controls that touch in the template touch on screen: 47 + 45 is where the next begins.
  const QRect today = dialogUnitsToPixels(font, QRect(47, 307, 45, 12));
  const QRect next = dialogUnitsToPixels(font, QRect(92, 307, 45, 12));
  EXPECT_EQ(today.right() + 1, next.left());
  EXPECT_EQ(today.topLeft(),
            QPoint(dialogUnitsToPixels(font, 47, 307).width(), dialogUnitsToPixels(font, 47, 307).height()));
  QFont larger = font;
  larger.setPixelSize(22);
  EXPECT_GT(dialogUnitsToPixels(larger, 100, 100).width(), dialogUnitsToPixels(font, 100, 100).width());
  EXPECT_GT(dialogUnitsToPixels(larger, 100, 100).height(), dialogUnitsToPixels(font, 100, 100).height());
}

// Each font keeps its own units however the conversions of several fonts interleave
// (fonts are measured once and remembered): fonts that differ only in weight, family or
// size, asked for in turns, each give what their own metrics give.
TEST(Dialog, DialogUnitsOfInterleavedFontsAreEachFontsOwn) {
  auto font = [](const char* family, int pixels, QFont::Weight weight) {
    QFont f{QString::fromLatin1(family)};
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
  };
  const QFont fonts[] = {font("DejaVu Sans", 11, QFont::Normal), font("DejaVu Sans", 11, QFont::Black),
                         font("DejaVu Sans Mono", 11, QFont::Normal), font("DejaVu Sans", 17, QFont::Normal),
                         font("DejaVu Serif", 9, QFont::Normal)};
  auto expected = [](const QFont& f) {
    const QFontMetrics metrics(f);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize(100 * ((letters / 26 + 1) / 2) / 4, 100 * metrics.height() / 8);
  };
  std::set<std::pair<int, int>> distinct;
  for (int round = 0; round < 3; ++round) {
    for (const QFont& f : fonts) {
      SCOPED_TRACE(f.toString().toStdString() + " round " + std::to_string(round));
      EXPECT_EQ(dialogUnitsToPixels(f, 100, 100), expected(f));
      EXPECT_EQ(dialogUnitsToPixels(f, QRect(0, 0, 100, 100)).size(), expected(f));
      distinct.insert({expected(f).width(), expected(f).height()});
    }
  }
  // The table tells its fonts apart: a cache keyed on less than the whole font fails it.
  EXPECT_GE(distinct.size(), 4);
}
