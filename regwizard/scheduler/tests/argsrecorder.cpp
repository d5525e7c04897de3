// Stands in for the wizard: writes the arguments it was started with, one a line, into
// the file that ORVO_ARGS_FILE names, then ends. The
// file is written under a temporary name and renamed, so a reader sees it whole or not.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QSaveFile file(QString::fromLocal8Bit(qgetenv("ORVO_ARGS_FILE")));
  if (!file.open(QIODevice::WriteOnly)) return 1;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) file.write(argument.toUtf8() + '\n');
  return file.commit() ? 0 : 1;
}
