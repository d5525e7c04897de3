/*
 * Runs real QMessageBox windows through MessageBox and answers them from inside their modal loop.
 * MessageBox returns when the box has been answered, so each test first registers a callback with
 * onNextModal that examines the box and presses a key or button, and then compares the returned
 * id. The callback has to be registered before the call, since afterwards nothing would be there
 * to answer the box. A RealBoxes object must be alive meanwhile to replace the test main's
 * answerer.
 */
#include "platform/ui/messageboxwindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "testsupport/modal.h"
#include "testsupport/render.h"

namespace {

using namespace platform;

// Shows real boxes for the life of the object (the test main's answerer refuses them).
class RealBoxes {
 public:
  // The setter returns the answerer it replaces, kept here for the destructor to restore.
  RealBoxes() : previous_(setMessageBoxAnswerer(runMessageBoxWindow)) {}
  ~RealBoxes() { setMessageBoxAnswerer(previous_); }

 private:
  MessageBoxHook previous_;
};

// Sorted so that comparisons do not depend on the order in which Qt lists the buttons; the
// shortcut marks are removed from a copy of each label.
QStringList buttonTexts(QWidget* box) {
  QStringList texts;
  for (QAbstractButton* b : static_cast<QMessageBox*>(box)->buttons()) texts << b->text().remove('&');
  texts.sort();
  return texts;
}

// Gives null when no button has the text, compared without its shortcut mark.
QPushButton* buttonWith(QWidget* box, const QString& text) {
  for (QAbstractButton* b : static_cast<QMessageBox*>(box)->buttons())
    if (b->text().remove('&') == text) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

TEST(MessageBoxWindow, YesNoHasNoEscapeAndAnswersTheClickedButton) {
  RealBoxes real;
  testsupport::onNextModal([](QWidget* box) {
    EXPECT_EQ(box->windowTitle(), "Orvo Desktop");
    EXPECT_EQ(buttonTexts(box), (QStringList{"No", "Yes"}));
    EXPECT_EQ(static_cast<QMessageBox*>(box)->icon(), QMessageBox::Warning);
    // Markup in a text is shown as it is.
    EXPECT_EQ(static_cast<QMessageBox*>(box)->textFormat(), Qt::PlainText);
    testsupport::renderWidget(box, "platform_messagebox_yesno");
    QTest::keyClick(box, Qt::Key_Escape);  // does nothing on a Yes/No box
    box->close();                          // nor does closing the window
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(buttonWith(box, "No"), Qt::LeftButton);
  });
  EXPECT_EQ(MessageBox(nullptr, "<b>Exit?</b>\nSecond line", "Orvo Desktop", MB_YESNO | MB_ICONEXCLAMATION),
            IDNO);
}

TEST(MessageBoxWindow, DefaultButtonAndEscapeFollowTheType) {
  RealBoxes real;
  // Return presses the default button, so the returned id shows which one that is: the second of
  // OK and Cancel here.
  testsupport::onNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
  EXPECT_EQ(MessageBox(nullptr, "Continue?", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);

  testsupport::onNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
  EXPECT_EQ(MessageBox(nullptr, "Continue?", "c", MB_YESNOCANCEL), IDYES);

  // With OK as the sole button, Escape counts as OK instead of being ignored.
  testsupport::onNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(MessageBox(nullptr, "Done.", "c", MB_OK | MB_ICONINFORMATION), IDOK);

  testsupport::onNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(MessageBox(nullptr, "Retry?", "c", MB_RETRYCANCEL), IDCANCEL);

  testsupport::onNextModal([](QWidget* box) {
    EXPECT_EQ(buttonTexts(box), (QStringList{"Abort", "Ignore", "Retry"}));
    QTest::mouseClick(buttonWith(box, "Retry"), Qt::LeftButton);
  });
  EXPECT_EQ(MessageBox(nullptr, "Line busy", "c", MB_ABORTRETRYIGNORE | MB_ICONSTOP), IDRETRY);
}

TEST(MessageBoxWindow, OwnerIsTheOwnersWindow) {
  RealBoxes real;
  QWidget frame;
  auto* child = new QWidget(&frame);
  frame.show();
  testsupport::onNextModal([&](QWidget* box) {
    // The caller passes the child, but the box must belong to the top-level window around it.
    EXPECT_EQ(box->parentWidget(), &frame);
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(MessageBox(child, "text", "caption", MB_OK), IDOK);
}

}  // namespace
