/*
 * Makes a print job's title fit to be a file name, and sends the job to a PDF in the documents
 * folder, or else the home folder, when no printer is listed and no output file is set.
 */
#include "platform/ui/printfile.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace platform {

void proposePrintFile(QPrinter& printer, const QString& title) {
  QString name = title;
  // Separators become underscores, so "a/b" ends as "a_b.pdf" in the chosen folder and not inside
  // a subfolder "a".
  for (QChar& c : name)
    if (c == u'/' || c == u'\\' || c.isNull()) c = u'_';
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    name = QStringLiteral("print");
  printer.setDocName(name);
  if (!QPrinterInfo::availablePrinterNames().isEmpty() || !printer.outputFileName().isEmpty()) return;
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder + u'/' + name + QStringLiteral(".pdf"));
}

}  // namespace platform
