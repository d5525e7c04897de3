// Shared main of the suite's test binaries: one (Core)Application per binary.
#include <gtest/gtest.h>

#include "platform/messagebox.h"
#include "testsupport/messageboxscript.h"

#ifdef ORVO_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef ORVO_TEST_GUI
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  // No test waits for a person: a message box that no script answers fails the test here,
  // and stops a program that a test started (it inherits the variable).
  qputenv("ORVO_UNEXPECTED_MESSAGEBOX_FATAL", "1");
  platform::setMessageBoxAnswerer(testsupport::failOnUnexpectedMessageBox);
  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
