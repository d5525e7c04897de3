// Fuzz target: any text read as a page script by the builder over the tests' factory.
// Nothing may crash or read out of bounds, whatever the statements and arguments.
#include <platform/messagebox.h>
#include <QApplication>
#include <cstdint>

#include "testwidgets.h"

namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "fuzz_regwizard_script";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "orvo.regwizard.engine=false");
    // Validation and out-of-memory boxes are answered at once.
    platform::setMessageBoxAnswerer([](const platform::MessageBoxRequest&) { return platform::IDOK; });
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace

// The font library keeps a few allocations for the life of the process that the leak
// checker cannot see through; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

// libFuzzer sets the application up before the first input, so that its one-time
// allocations are not counted against an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  application();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  application();
  using namespace regwizard::engine;
  WizardContext context;
  auto builder = test::makeTestBuilder(context);
  // INCLUDE looks in a folder that does not exist: every include is missing.
  builder->setProgramFolder(QStringLiteral("/nonexistent-regwizard-fuzz"));
  builder->read(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (test::TestWizard* wizard = test::testWizard(*builder)) {
    for (const auto& entry : wizard->pages) {
      collect(*entry.page, true, wizard->lists, context);
      fill(*entry.page, wizard->lists.pageValues, true, false);
    }
    wizard->deletePages();
    builder->reload("XX");
  }
  return 0;
}
