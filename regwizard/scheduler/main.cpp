// enrexscheduler [--language=<code>]: started at logon by the autostart entry the
// registration wizard writes; asks about every reminder that is due, then ends.
#include <QApplication>

#include <regwizard/scheduler/scheduler.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QByteArray language = "EN";
  const QStringList arguments = QApplication::arguments().mid(1);
  for (const QString& argument : arguments)
    if (argument.startsWith(QLatin1String("--language="))) language = argument.mid(11).toLatin1().toUpper();
  regwizard::scheduler::Scheduler scheduler(language);
  scheduler.run();
  return 0;
}
