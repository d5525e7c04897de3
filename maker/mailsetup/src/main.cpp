// mailsetupwiz: the mail setup program. "/C <user folder>" names the user; with options it
// writes the user's mail settings at once, without them it shows "Orvo Mail Setup".
//
//   mailsetupwiz /C FOLDER [--system TEXT --interface WORD --profile NAME --maildir DIR
//                --account NAME --address ADDRESS --post-office DIR --gateway TEXT]
//
// Exit codes: 0 set up, 1 cancelled or not written, 2 a bad command line.
#include <QApplication>
#include <QTextStream>

#include "mailsetup.h"
#include "platform/cmdline.h"
#include "platform/messagebox.h"
#include "platform/singleinstance.h"
#include "setupdialog.h"
#include "setuptexts.h"

namespace {

int complain(const QString& text, int code) {
  QTextStream(stderr) << "mailsetupwiz: " << text << Qt::endl;
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const std::optional<QString> folder = platform::commandLineSwitchArgument(arguments, u'C');
  if (!folder || folder->isEmpty())
    return complain(QStringLiteral("usage: mailsetupwiz /C FOLDER [--system TEXT ...]"), 2);
  const struct {
    const char* option;
    QString mailsetup::MailSetup::*field;
  } options[] = {{"--system", &mailsetup::MailSetup::system},
                 {"--interface", &mailsetup::MailSetup::interfaceWord},
                 {"--profile", &mailsetup::MailSetup::profile},
                 {"--maildir", &mailsetup::MailSetup::maildir},
                 {"--account", &mailsetup::MailSetup::account},
                 {"--address", &mailsetup::MailSetup::address},
                 {"--post-office", &mailsetup::MailSetup::postOffice},
                 {"--gateway", &mailsetup::MailSetup::gateway}};
  mailsetup::MailSetup setup;
  bool given = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& word = arguments[i];
    if (word.compare(QLatin1String("/C"), Qt::CaseInsensitive) == 0 || word == QLatin1String("-C") ||
        word == QLatin1String("-c")) {
      ++i;  // the folder
      continue;
    }
    bool known = false;
    for (const auto& o : options) {
      if (word != QLatin1String(o.option)) continue;
      if (i + 1 >= arguments.size()) return complain(QStringLiteral("%1 needs a value").arg(word), 2);
      setup.*o.field = arguments[++i];
      known = given = true;
    }
    if (!known) return complain(QStringLiteral("unknown argument %1").arg(word), 2);
  }
  if (given) {
    // Written at once: no window, so set-up scripts need no display.
    QCoreApplication app(argc, argv);
    QString error;
    if (!mailsetup::writeMailSetup(*folder, setup, &error)) return complain(error, 1);
    return 0;
  }
  QApplication app(argc, argv);
  platform::SingleInstanceGuard guard(mailsetup::setupText(mailsetup::text::kCaption));
  if (guard.tryAcquire() != platform::SingleInstanceGuard::Result::Acquired) return 1;
  mailsetup::SetupDialog dialog(*folder);
  return dialog.DoModal() == platform::IDOK ? 0 : 1;
}
