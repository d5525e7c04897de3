/*
 * Checks, classifies and chooses the outside file of a link. CheckLinkFile stops at the first
 * problem, tells the user about it and returns its kind, so the caller only has to decide what to
 * do next. BrowseForLinkFile returns a path without running that check, and IsCsvFile looks at the
 * name alone, never at the disk.
 */
#include "linkfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "instqueue/installers.h"
#include "platform/filefilter.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "texts.h"

namespace filelinker::wizard {

namespace {

void tell(QWidget* owner, const QString& message) {
  platform::MessageBox(owner, message, text(kTextCaption), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace

FileProblem CheckLinkFile(QWidget* owner, const QString& path, const QString& category, const QString& filter,
                          const QString& applicationName) {
  if (path.isEmpty()) {
    tell(owner, platform::FormatString(text(kTextNoDataFile), {category}));
    return FileProblem::Empty;
  }
  // Only the last part of the path is searched, so a dot in a folder does not count:
  // "/data.v2/list" gives "list" and ends as NoDot.
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) {
    tell(owner, platform::FormatString(text(kTextInvalidFileType), {path, applicationName}));
    return FileProblem::NoDot;
  }
  // The name must match one of the filter's patterns whole ("list.c" is no "*.csv").
  if (!instqueue::filterMatches(filter, name)) {
    // The message names the extension with its dot in lower case: "Report.TXT" is reported as
    // ".txt".
    tell(owner,
         platform::FormatString(text(kTextInvalidFileType), {name.mid(dot).toLower(), applicationName}));
    return FileProblem::WrongType;
  }
  // Existence comes last, so a missing file of a wrong type is reported for its type.
  if (!QFileInfo::exists(path)) {
    tell(owner, text(kTextFileNotFound));
    return FileProblem::Missing;
  }
  return FileProblem::None;
}

bool IsCsvFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "List.CSV" passes, while "list.csv.bak" fails because only the text after the last dot counts.
  return dot >= 0 && name.mid(dot + 1).compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

QString BrowseForLinkFile(QWidget* parent, const QString& filter, const QString& current) {
  QFileDialog dialog(parent, text(kTextSelectFile));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(platform::qtNameFilters(filter));
  if (!current.isEmpty()) dialog.selectFile(current);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // The path is normalised to forward slashes, without redundant separators or "." and ".." parts.
  return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

}  // namespace filelinker::wizard
