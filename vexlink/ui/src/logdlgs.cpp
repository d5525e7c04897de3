/*
 * Shows the newest part of a log in a read-only window, scrolled to its end, either for a text
 * given to the dialog or for a user picked from a combo. For a user, loadLog finds the file and
 * puts its tail, or a "not found" message, into m_strLog; showLog then displays that member, so
 * loading has to come first. Both the file reader and the display cut the text to the same limit,
 * at the start of a line where possible.
 */
#include "vexlink/ui/logdlgs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "deskcore/usermgr.h"
#include "synclog/synclog.h"
#include "uistrings.h"
#include "vexlink/strings.h"
#include "windowlook.h"

namespace vexlink::ui {

namespace {

constexpr int kDialogWidth = 630;
constexpr int kDialogHeight = 420;
constexpr int kEditTop = 40;
constexpr int kEditHeight = 330;
// A character takes at most four bytes in UTF-8.
constexpr qint64 kTailBytes = qint64(kLogViewLimit) * 4;

}  // namespace

QString newestLogText(const QString& text) {
  if (text.size() <= kLogViewLimit) return text;
  const qsizetype start = text.size() - kLogViewLimit;
  // With a limit of 10 and 15 characters the cut is at 5; if character 4 is a line feed, the tail
  // already starts a line and must not lose it.
  if (text[start - 1] == QLatin1Char('\n')) return text.mid(start);
  const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), start);
  // Skipping to the next line would leave nothing here, so the partial line is kept.
  if (lineFeed < 0 || lineFeed + 1 >= text.size()) return text.mid(start);
  return text.mid(lineFeed + 1);
}

// False only when the file cannot be opened, and then the text is left untouched.
bool readLogTail(const QString& path, QString* text) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (size <= kTailBytes) {
    *text = newestLogText(QString::fromUtf8(file.readAll()));
    return true;
  }
  // One byte before the tail tells whether the tail starts a line.
  file.seek(size - kTailBytes - 1);
  // The extra first byte is only looked at, never shown.
  const QByteArray bytes = file.read(kTailBytes + 1);
  QString tail = QString::fromUtf8(bytes.constData() + 1, bytes.size() - 1);
  // The tail may begin in the middle of a line or even of a multi-byte character; dropping
  // everything up to the first line feed removes both remnants.
  if (bytes.isEmpty() || bytes[0] != '\n') {
    const qsizetype lineFeed = tail.indexOf(QLatin1Char('\n'));
    if (lineFeed >= 0 && lineFeed + 1 < tail.size()) tail = tail.mid(lineFeed + 1);
  }
  *text = newestLogText(tail);
  return true;
}

// Empty when the manager gives no folder for the user; loadLog then reports the log as not found.
QString userLogPath(const CUserMgr& users, const CUser& user) {
  const QString folder = users.SafeUserFolderPath(user.GetDirectory());
  return folder.isEmpty() ? QString() : QDir(folder).filePath(synclog::logFileName());
}

CLogTextDlg::CLogTextDlg(QWidget* parent) : CLogTextDlg(kTemplateId, parent, false) {}

CLogTextDlg::CLogTextDlg(uint32_t templateId, QWidget* parent, bool withUserChoice)
    : CBaseDialog(templateId, parent, 1, 0) {
  setWindowTitle(UiString(kUiLogCaption));
  setFixedSize(kDialogWidth, kDialogHeight);
  if (withUserChoice) {
    m_combo = new QComboBox(this);
    platform::setControlId(m_combo, CLogViewDlg::kUserComboId);
    m_combo->setGeometry(5, 8, 300, 24);
  }
  m_edit = new QPlainTextEdit(this);
  platform::setControlId(m_edit, kEditId);
  m_edit->setReadOnly(true);
  m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_edit->setFont(fixedFont(14));
  m_edit->setGeometry(5, kEditTop, kDialogWidth - 15, kEditHeight);
  QPushButton* ok = makeButton(UiString(kUiOk), platform::IDOK, true);
  ok->setGeometry((kDialogWidth - 75) / 2, kDialogHeight - 36, 75, 25);
}

QString CLogTextDlg::ShownText() const { return m_edit->toPlainText(); }

void CLogTextDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  showLog();
  m_edit->setFocus();
}

void CLogTextDlg::showLog() {
  // Text from readLogTail is already within the limit and passes unchanged; the cut matters for
  // text that reached m_strLog another way.
  m_edit->setPlainText(newestLogText(m_strLog));
  // The newest lines are at the end: show them.
  m_edit->verticalScrollBar()->setValue(m_edit->verticalScrollBar()->maximum());
}

CLogViewDlg::CLogViewDlg(CUserMgr* users, CUser* user, QWidget* parent)
    : CLogTextDlg(kTemplateId, parent, true), m_pUser(user), m_pUserMgr(users) {}

void CLogViewDlg::OnInitDialog() {
  // Comes before the base class's OnInitDialog, which displays m_strLog.
  loadLog();
  if (m_pUserMgr) {
    CUser* each = nullptr;
    for (UserError e = m_pUserMgr->FindFirst(each); e == 0 && each; e = m_pUserMgr->FindNext(each)) {
      QString name = each->GetName();
      if (each->IsProfile()) name += VexlinkString(kStrProfileSuffix);
      m_combo->addItem(name, QVariant::fromValue(each->GetID()));
      if (each == m_pUser) m_combo->setCurrentIndex(m_combo->count() - 1);
    }
  }
  QObject::connect(m_combo, &QComboBox::activated, this, [this](int index) { userChosen(index); });
  CLogTextDlg::OnInitDialog();
}

void CLogViewDlg::loadLog() {
  // Cleared first so that the previous user's log cannot remain; without a user or manager the
  // window stays empty.
  m_strLog.clear();
  if (!m_pUser || !m_pUserMgr) return;
  const QString path = userLogPath(*m_pUserMgr, *m_pUser);
  if (path.isEmpty() || !readLogTail(path, &m_strLog))
    m_strLog =
        platform::FormatString(VexlinkString(kStrLogNotFound),
                               {path.isEmpty() ? m_pUser->GetDirectory() : QDir::toNativeSeparators(path)});
}

void CLogViewDlg::userChosen(int index) {
  // Items carry the user's id, so a name that happens to end in the profile suffix is
  // still found.
  CUser* user = nullptr;
  // When the lookup fails, the previous user and log stay on show.
  if (!m_pUserMgr || m_pUserMgr->FindID(m_combo->itemData(index).toUInt(), user) != 0 || !user) return;
  m_pUser = user;
  loadLog();
  showLog();
}

}  // namespace vexlink::ui
