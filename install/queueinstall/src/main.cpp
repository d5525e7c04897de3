// queueinstall [FOLDER | *]: queues a folder's handheld images for every desktop user.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "commandtext.h"
#include "queuerun.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  const int code = queueinstall::run(queueinstall::firstPiece(app.arguments().mid(1)), out);
  out.flush();
  return code;
}
