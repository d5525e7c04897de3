// The frame's Help menu: the web links of the settings and the Quick Tour.
#include "shell/mainframe.h"

#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "deskcore/keywords.h"
#include "platform/cmdline.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/desktopapp.h"
#include "shell/launch.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {

namespace {

// Links are numbered 0 to 20, in the settings and in their command ids.
constexpr int kWebLinks = 21;
constexpr int kHelpMenu = 5;

// The fields of a Core\WebAddress<n> value: menu text; web address; (not used).
QStringList webLinkFields(int n) {
  const QString value =
      profile::readString(KeyWord(IDS_KW_CORE), KeyWord(IDS_KW_WEBADDRESS) + QString::number(n));
  QStringList fields = value.split(u';');
  while (fields.size() > 3) fields.removeLast();
  // split() turns an empty value into a list with one empty field, so a missing link is returned
  // as an empty list instead.
  return value.isEmpty() ? QStringList() : fields;
}

}  // namespace

void CMainFrame::BuildHelpMenu() {
  QMenu* help = menu(kHelpMenu);
  if (!help) return;
  // The separator goes in at 2 with the first link found, so links start at 3 and follow in order.
  int position = 3;
  bool separator = false;
  for (int n = 0; n < kWebLinks; ++n) {
    const QStringList fields = webLinkFields(n);
    if (fields.isEmpty() || fields[0].isEmpty()) continue;
    if (!separator) {
      insertSeparator(help, 2);
      separator = true;
    }
    // The id carries n, not the menu position. If link 1 is missing, link 2 moves up in the menu
    // but keeps ID_FIRST_WEB_LINK + 2, and OpenWebLink(2) reads the right setting.
    insertCommand(help, position++, fields[0], ID_FIRST_WEB_LINK + uint32_t(n));
  }
  // The default "test" marks a missing path; the tour's item is then taken out.
  if (profile::readString(IDS_KW_CORE, IDS_KW_TUTORIALPATH, QStringLiteral("test")) == QLatin1String("test"))
    removeCommand(help, ID_QUICK_TOUR);
}

void CMainFrame::OpenWebLink(int n) {
  const QStringList fields = webLinkFields(n);
  // A link may have a menu text and no address; choosing it does nothing.
  if (fields.size() < 2 || fields[1].trimmed().isEmpty()) return;
  if (!QDesktopServices::openUrl(QUrl::fromUserInput(fields[1].trimmed()))) {
    const platform::ResourceScope shellTexts(&ShellResources());
    platform::AfxMessageBox(ShellString(IDS_BROWSER_FAILED), platform::MB_OK, kShellBoxHelp);
  }
}

void CMainFrame::OnQuickTour() {
  // The first part is the program, the rest its arguments. An empty setting and a failed start
  // give the same message.
  QStringList command = platform::splitCommandLine(profile::readString(IDS_KW_CORE, IDS_KW_TUTORIALPATH));
  const QString program = command.isEmpty() ? QString() : command.takeFirst();
  if (program.isEmpty() || !startProgram(program, command).started) {
    const platform::ResourceScope shellTexts(&ShellResources());
    platform::AfxMessageBox(ShellString(IDS_NO_QUICK_TOUR), platform::MB_OK, kShellBoxHelp);
  }
}

}  // namespace shell
