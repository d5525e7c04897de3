// A console program that asks a question: exits with the answer it got.
#include <QCoreApplication>

#include "platform/messagebox.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return platform::MessageBox(nullptr, "Delete it?", "Caption", platform::MB_YESNO | platform::MB_DEFBUTTON2);
}
