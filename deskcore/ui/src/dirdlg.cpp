/*
 * Offers two forms of QFileDialog, a folder picker and a file dialog for opening or saving. Both
 * are run through DoModal, which leaves the chosen path in m_strPath and answers with IDOK or
 * IDCANCEL.
 */
#include "deskcore/ui/dirdlg.h"

#include <QDir>

#include "deskcore/ui/uistrings.h"
#include "platform/filefilter.h"
#include "platform/messagebox.h"

using namespace deskcore::ui;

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
  if (!filter.isEmpty()) setNameFilters(platform::qtNameFilters(filter));
}

CDirDlg::~CDirDlg() = default;

int CDirDlg::DoModal() {
  // An accepted dialog with nothing selected counts as cancelled. m_strPath is left as it was in
  // both cases.
  if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return platform::IDCANCEL;
  QString path = QDir::cleanPath(selectedFiles().constFirst());
  // Only a folder loses slashes at its end. The size test keeps the root folder "/" from becoming
  // an empty path.
  if (m_bDirectory) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  }
  m_strPath = path;
  return platform::IDOK;
}
