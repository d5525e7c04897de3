// Starts an atomic save of the file given, writes part of it, says "writing" and waits:
// a line on stdin finishes the save ("committed", or "failed <why>"); a kill leaves the
// save half done, as a crash would.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/atomicfile.h"

int main(int argc, char** argv) {
  if (argc != 3) return 3;
  platform::AtomicFile file(QString::fromLocal8Bit(argv[1]));
  const QByteArray text(argv[2]);
  if (!file.open() || !file.write(text.left(text.size() / 2))) {
    std::printf("failed %s\n", qPrintable(file.errorString()));
    return 1;
  }
  std::printf("writing\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  if (!file.write(text.mid(text.size() / 2)) || !file.commit()) {
    std::printf("failed %s\n", qPrintable(file.errorString()));
    return 1;
  }
  std::printf("committed\n");
  return 0;
}
