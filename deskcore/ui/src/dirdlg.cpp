#include "deskcore/ui/dirdlg.h"

#include <QDir>

#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"

using namespace deskcore::ui;

namespace {
// "Text (*.txt)|*.txt|All (*.*)|*.*|" -> "Text (*.txt);;All (*.*)": the descriptions
// carry the patterns, as the window system's filters usually show them.
QString qtFilter(const QString& filter) {
  if (!filter.contains(u'|')) return filter;
  const QStringList parts = filter.split(u'|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // The pair list ends with "||": an empty pair is no filter.
    if (parts[i].trimmed().isEmpty()) continue;
    const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
    out << (parts[i].contains(u'(') ? parts[i] : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
  }
  return out.join(QStringLiteral(";;"));
}
}  // namespace

CDirDlg::CDirDlg(QWidget* parent, const QString& title, unsigned flags)
    : QFileDialog(parent), m_bDirectory(true), m_nFlags(flags) {
  setWindowTitle(title.isEmpty() ? LoadUiString(IDS_DIRDLG_CAPTION) : title);
  setFileMode(QFileDialog::Directory);
  setOption(QFileDialog::ShowDirsOnly, true);
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
}

CDirDlg::CDirDlg(int open, const QString& defaultExtension, const QString& fileName, unsigned flags,
                 const QString& filter, QWidget* parent)
    : QFileDialog(parent), m_nFlags(flags) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!defaultExtension.isEmpty()) setDefaultSuffix(defaultExtension);
  if (!fileName.isEmpty()) selectFile(fileName);
  if (!filter.isEmpty()) setNameFilter(qtFilter(filter));
}

CDirDlg::~CDirDlg() = default;

int CDirDlg::DoModal() {
  if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return platform::IDCANCEL;
  QString path = QDir::cleanPath(selectedFiles().constFirst());
  if (m_bDirectory) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  }
  m_strPath = path;
  return platform::IDOK;
}
