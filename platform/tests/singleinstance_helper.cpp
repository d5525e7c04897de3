// Takes a single-instance name and reports on stdout: "acquired" (then holds it until a
// line arrives on stdin or stdin closes), "held" (exit 1) or "failed <why>" (exit 2).
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/singleinstance.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 3;
  platform::SingleInstanceGuard guard(QString::fromLocal8Bit(argv[1]));
  switch (guard.tryAcquire()) {
    case platform::SingleInstanceGuard::Result::Acquired: {
      std::printf("acquired\n");
      std::fflush(stdout);
      std::string line;
      std::getline(std::cin, line);
      return 0;
    }
    case platform::SingleInstanceGuard::Result::HeldElsewhere:
      std::printf("held\n");
      return 1;
    case platform::SingleInstanceGuard::Result::Failed:
      std::printf("failed %s\n", qPrintable(guard.errorString()));
      return 2;
  }
  return 3;
}
