// webuninst_driver: plays the Skeinlink uninstaller around the uninstall hook. It loads
// the hook by path, asks UninstInitialize whether to go on, "removes" the add-on or stops,
// and calls UninstUnInitialize at the end.
//   webuninst_driver <path of libwebuninst.so>
// Exit code: 0 removed, 1 stopped by the hook, 2 the hook could not be used.
#include <QApplication>
#include <QLabel>
#include <QTextStream>
#include <QVBoxLayout>

#include "platform/library.h"
#include "platform/ui/dialog.h"
#include "webuninst/webuninst.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    err << "usage: webuninst_driver <uninstall hook library>\n";
    return 2;
  }
  platform::Library hook(args[1]);
  auto initialize = hook.function<UninstInitializeFn>("UninstInitialize");
  auto uninitialize = hook.function<UninstUnInitializeFn>("UninstUnInitialize");
  if (!initialize || !uninitialize) {
    err << "webuninst_driver: " << hook.errorString() << "\n";
    return 2;
  }

  // The uninstaller's progress window, which owns the hook's dialog.
  platform::Dialog window;
  window.setWindowTitle(QStringLiteral("Skeinlink Uninstall"));
  window.setMinimumSize(320, 120);
  auto* status = new QLabel(QStringLiteral("Removing Skeinlink..."), &window);
  status->setAlignment(Qt::AlignCenter);
  (new QVBoxLayout(&window))->addWidget(status);
  window.Create();

  const int32_t answer = initialize(&window, 0, 0);
  if (answer == -1) {
    out << "Uninstall stopped by the hook\n";
  } else {
    out << "Skeinlink removed\n";
  }
  out.flush();
  uninitialize(0, 0, 0);
  return answer == -1 ? 1 : 0;
}
