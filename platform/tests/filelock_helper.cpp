// Takes a FileLock on the path given and says "locked" on stdout, then holds it until a
// line arrives on stdin (or stdin closes, or the process is killed). "busy"/"failed
// <why>" and exit 1 when it cannot have the lock.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/filelock.h"

int main(int argc, char** argv) {
  if (argc != 2) return 3;
  platform::FileLock lock(QString::fromLocal8Bit(argv[1]));
  if (!lock.tryLock(0)) {
    if (lock.error() == platform::FileLock::Error::Busy)
      std::printf("busy\n");
    else
      std::printf("failed %s\n", qPrintable(lock.errorString()));
    return 1;
  }
  std::printf("locked\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  return 0;
}
