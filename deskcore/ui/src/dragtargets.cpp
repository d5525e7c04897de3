/*
 * Manages the programs that a view shows as targets for dragging. CDragManager reads program names
 * from the settings, looks up their commands under the registry classes and makes a
 * CDragReceptacle from each command found, with the clipboard as an extra target. A receptacle
 * splits its command, works out its title and start arguments, draws itself and starts its
 * program. The areas come from the caller through SetDragArea; drawing and hit testing both rely
 * on them.
 */
#include "deskcore/ui/dragtargets.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QPoint>
#include <QProcess>

#include "deskcore/registrydata.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/uistrings.h"
#include "orvocmn/support.h"
#include "platform/cmdline.h"
#include "platform/settings.h"

using namespace deskcore::ui;

namespace {

constexpr int kIconOffset = 6;

QString withoutQuotes(QString text) {
  text.remove(u'"');
  return text.trimmed();
}

// The file name of a program path, by either separator.
QString fileNameOf(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  return path.mid(slash + 1);
}

// A path without a separator has no folder, so "localc" gives an empty string, while
// "/usr/bin/localc" gives "/usr/bin".
QString folderOf(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  return slash < 0 ? QString() : path.left(slash);
}

// An integration template beside the program (a relative path in the other system's form).
bool templateExists(const QString& programFolder, uint32_t stringId) {
  QString relative = LoadUiString(stringId);
  relative.replace(u'\\', u'/');
  // An empty relative path must be refused first, because the test would then look at the program
  // folder itself and find it.
  return !relative.isEmpty() && QFileInfo::exists(programFolder + u'/' + relative);
}

}  // namespace

// ---- one target --------------------------------------------------------------------------

CDragReceptacle::CDragReceptacle(const QString& command) {
  // The settings of the other system write ".EXE" as often as ".exe": either ends the name
  // and nothing after it counts. Other commands are command lines ("lowriter --writer %U"):
  // the program is their first argument, the rest is kept to start it with.
  const qsizetype exe = command.indexOf(QLatin1String(".exe"), 0, Qt::CaseInsensitive);
  if (exe >= 0) {
    // From "C:\W\winword.exe" /n in quotes as shown, the cut keeps everything up to .exe, which
    // leaves only the opening quote for withoutQuotes to drop. The /n is lost and m_commandLine
    // stays empty.
    m_strAppName = withoutQuotes(command.left(exe + 4));
  } else {
    m_commandLine = platform::splitCommandLine(command);
    if (!m_commandLine.isEmpty()) m_strAppName = m_commandLine.takeFirst();
  }
  // This has to follow the parsing above, because the lookup works on m_strAppName. A program
  // without a known id is titled with its file name.
  const unsigned id = GetResourceID();
  m_strTitle = id ? LoadUiString(id) : fileNameOf(m_strAppName);
}

CDragReceptacle::~CDragReceptacle() = default;

// Finds the title id from the file name in upper case, or 0 for an unknown program. It also has
// side effects: it sets the start arguments, the window class and the integration mark, which are
// needed even if the id isn't.
unsigned CDragReceptacle::GetResourceID() {
  const QString file = fileNameOf(m_strAppName).toUpper();
  const QString folder = folderOf(m_strAppName);
  if (file == QLatin1String("WINWORD.EXE") || file == QLatin1String("LOWRITER")) {
    if (file == QLatin1String("WINWORD.EXE")) {
      m_strArguments = QStringLiteral(" /W");
      m_strWindowClass = QStringLiteral("OpusApp");
    }
    if (templateExists(folder, IDS_WORD_TEMPLATE) || templateExists(folder, IDS_WORD_TEMPLATE_OLD))
      m_bIntegrated = 1;
    return IDS_MS_WORD;
  }
  if (file == QLatin1String("EXCEL.EXE") || file == QLatin1String("LOCALC")) {
    if (file == QLatin1String("EXCEL.EXE")) {
      m_strArguments = QStringLiteral(" /e");
      m_strWindowClass = QStringLiteral("XLMain");
    }
    if (templateExists(folder, IDS_EXCEL_TEMPLATE)) m_bIntegrated = 1;
    return IDS_MS_EXCEL;
  }
  if (file == QLatin1String("MSACCESS.EXE")) return IDS_MS_ACCESS;
  if (file == QLatin1String("MSMAIL.EXE")) return IDS_MS_MAIL;
  if (file == QLatin1String(kClipboard)) return IDS_CLIPBOARD_TARGET;
  return 0;
}

int CDragReceptacle::LoadDragIcon() {
  if (m_strAppName == QLatin1String(kClipboard)) {
    m_icon = QIcon(QStringLiteral(":/deskcore/icons/%1.png").arg(kClipboardIcon));
  } else {
    // The icon theme is asked first, by bare file name. Only if it has nothing, and the program
    // path exists on disk, does the icon come from the file itself.
    m_icon = QIcon::fromTheme(fileNameOf(m_strAppName));
    if (m_icon.isNull() && QFileInfo::exists(m_strAppName))
      m_icon = QFileIconProvider().icon(QFileInfo(m_strAppName));
  }
  return m_icon.isNull() ? 0 : 1;
}

void CDragReceptacle::Draw(QPainter* p) const {
  if (m_rectDrag.left == m_rectDrag.right) return;
  const QPalette palette;
  const CRect& r = m_rectDrag;
  // The frame lies two pixels outside the area. QRect includes its second corner, while r.right is
  // one past the last column, so for an area from 10 to 50 the frame runs from 8 to 51.
  CRect3D(QRect(QPoint(r.left - 2, r.top - 2), QPoint(r.right + 1, r.bottom + 1)), 1, 0x22).Draw(p, palette);
  if (m_bFocus) {
    // Three outlines in the shadow colour, from the top-right corner down, left, up and
    // across.
    p->save();
    p->setPen(QPen(gdi::ButtonShadow(palette), 1));
    p->setBrush(Qt::NoBrush);
    // Each pass moves one pixel inward: an area from 0 to 40 gets its right edge at 39, then 38,
    // then 37.
    for (int inset = 0; inset < 3; ++inset) {
      const int left = r.left + inset, top = r.top + inset, right = r.right - 1 - inset,
                bottom = r.bottom - 1 - inset;
      const QPoint path[] = {{right, top}, {right, bottom}, {left, bottom}, {left, top}, {right, top}};
      p->drawPolyline(path, 5);
    }
    p->restore();
  }
  if (!m_icon.isNull()) {
    const QSize size = m_icon.actualSize(QSize(32, 32));
    p->drawPixmap(r.left + kIconOffset, r.top + kIconOffset, m_icon.pixmap(size));
  }
}

int CDragReceptacle::StartApplication() { return StartApplication(QString()); }

// A result of 1 means that the program was started or that IsAppActive already reports it. In the
// second case nothing is started and the file isn't used. The clipboard and an empty program name
// give 0.
int CDragReceptacle::StartApplication(const QString& file) {
  if (m_strAppName == QLatin1String(kClipboard) || m_strAppName.isEmpty()) return 0;
  if (IsAppActive()) return 1;
  // The fixed switches come first, followed by the arguments kept from the command line after
  // fillFileCodes has worked the file into them.
  const QStringList arguments =
      platform::splitCommandLine(m_strArguments) + platform::fillFileCodes(m_commandLine, file);
  return QProcess::startDetached(m_strAppName, arguments) ? 1 : 0;
}

// ---- the targets of a view ---------------------------------------------------------------

CDragManager::CDragManager() = default;

CDragManager::~CDragManager() = default;

// Reads prefix0, prefix1 and so on until the first empty entry, so the numbers must have no gap:
// with 0, 1 and 3 set, 3 is never reached. A program without a registered command is skipped but
// doesn't end the loop. The clipboard is added after the programs, even if none was found.
void CDragManager::LoadAllReceptacles(const QString& section, const QString& prefix) {
  const platform::SettingsStore& settings = orvocmn::store();
  const QString key = orvocmn::sectionKey(section);
  CRegistryData classes(HKEY_CLASSES_ROOT);
  for (int n = 0;; ++n) {
    const QString program = settings.readString(key, prefix + QString::number(n));
    if (program.isEmpty()) break;
    QString command;
    if (classes.QueryValue(program, QString(), command) && !command.isEmpty())
      m_targets.push_back(std::make_unique<CDragReceptacle>(command));
  }
  m_targets.push_back(std::make_unique<CDragReceptacle>(QString::fromLatin1(CDragReceptacle::kClipboard)));
}

CDragReceptacle* CDragManager::GetReceptacle(int index) const {
  // The manager keeps ownership of the target. The range test comes before the cast, which would
  // turn -1 into a huge index.
  return index >= 0 && index < GetCount() ? m_targets[static_cast<size_t>(index)].get() : nullptr;
}

CDragReceptacle* CDragManager::GetReceptacleFromPoint(const QPoint& point) const {
  for (const auto& target : m_targets) {
    const CRect r = target->GetDragRect();
    // The right and bottom edges don't belong to the area, so two targets that share an edge can't
    // both claim a point on it. If areas overlap, the earlier target wins.
    if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
      return target.get();
  }
  return nullptr;
}

void CDragManager::SetDragArea(int index, const CRect& rect) {
  if (CDragReceptacle* target = GetReceptacle(index)) target->SetDragRect(rect);
}
