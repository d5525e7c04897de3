/*
 * Carries data from the desktop to the program behind a drop target. InitiateDataTransfer chooses
 * the route by the target's resource id: start its application, use the clipboard, or fill a text
 * or spreadsheet document in memory. A filled document goes to publish, which writes it as a
 * numbered file in the user's Transfer folder and opens it. The fill steps here return 0, and then
 * nothing is published.
 */
#include "deskcore/ui/datatransfer.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "deskcore/deskmessages.h"
#include "deskcore/keywords.h"
#include "deskcore/ui/dragtargets.h"
#include "deskcore/ui/uistrings.h"
#include "instqueue/instqueue.h"
#include "platform/atomicfile.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/resources.h"

using namespace deskcore::ui;

// One flag for the process, not one per object. The constructor and the destructor both reset it.
int CDataTransfer::m_bTransferring = 0;

namespace {

constexpr uint32_t kFolderSize = 1024;
const QString kTransferFolder = QStringLiteral("Transfer");

// The current user's data folder; empty when there is none.
QString currentUserFolder() {
  const QByteArray name = DeskGetCurrentUserName().toUtf8();
  char folder[kFolderSize];
  // A missing user name or a negative result from the directory call both give an empty string,
  // which publish reports as an error.
  if (name.isEmpty() || InstQUserDirectory(name.constData(), folder, kFolderSize) < 0) return {};
  return QString::fromUtf8(folder);
}

// The largest number after the format's prefix (its text before "%") among the names
// (separated by tabs, compared without case); 0 when there is none.
long mostRecentNumber(const QString& names, const QString& format) {
  const qsizetype marker = format.indexOf(u'%');
  // Without a "%", or with one at the very start, there is no prefix to search for.
  if (marker <= 0) return 0;
  const QString list = names.toUpper();
  const QString prefix = format.left(marker).toUpper();
  long largest = 0;
  // For the format "Document%1", the names "Document2" and "document10" give 10. The search goes
  // on one character after each hit, and a hit may also lie inside a name.
  for (qsizetype at = list.indexOf(prefix); at >= 0; at = list.indexOf(prefix, at + 1)) {
    // A digit is added only while the number is below 100000000, so it ends at 999999999 at most,
    // which fits a 32-bit long.
    long number = 0;
    // The leading digits after the prefix, up to the next tab (kept within a long).
    for (qsizetype i = at + prefix.size(); i < list.size() && list[i].isDigit() && number < 100000000; ++i)
      number = number * 10 + list[i].digitValue();
    largest = std::max(largest, number);
  }
  return largest;
}

}  // namespace

CDataTransfer::CDataTransfer(CDragReceptacle* target) : m_pTarget(target) { m_bTransferring = 0; }

CDataTransfer::~CDataTransfer() { m_bTransferring = 0; }

int CDataTransfer::OLETransferToMSWord() { return 0; }

int CDataTransfer::OLETransferToMSExcel() { return 0; }

QString CDataTransfer::Item(unsigned id) {
  // Three sources are tried in turn. The test is for a null string, so a text that was found but
  // is empty ends the search.
  QString text = platform::LoadString(id);
  if (text.isNull()) text = LoadUiString(id);
  if (text.isNull()) text = KeyWord(id);
  return text;
}

int CDataTransfer::InitiateDataTransfer() {
  m_bTransferring = 1;
  // A missing target is treated like id 0, and then nothing is started.
  switch (m_pTarget ? m_pTarget->GetResourceID() : 0u) {
    case 0: {
      const int started = m_pTarget ? m_pTarget->StartApplication() : 0;
      m_bTransferring = 0;
      return started;
    }
    case IDS_MS_WORD: {
      if (!InitiateOLEToMSWord()) return 0;
      int done = OLETransferToMSWord();
      if (done) done = publish(m_pWord->ToFlatXml(), IDS_NEW_DOCUMENT, QStringLiteral(".fodt"));
      m_bTransferring = 0;
      return done;
    }
    case IDS_MS_EXCEL: {
      if (!InitiateOLEToMSExcel()) return 0;
      int done = OLETransferToMSExcel();
      if (done) done = publish(m_pExcel->ToFlatXml(), IDS_NEW_SHEET, QStringLiteral(".fods"));
      m_bTransferring = 0;
      return done;
    }
    case IDS_MS_ACCESS:
    case IDS_MS_MAIL:
      return 0;
    case IDS_CLIPBOARD_TARGET:
      return TransferToClipboard();
    default:
      m_bTransferring = 0;
      return 0;
  }
}

int CDataTransfer::InitiateOLEToMSWord() {
  // The document is made once and then kept, so a further transfer by the same object works on the
  // same one.
  if (!m_pWord) m_pWord = std::make_unique<CFlatTextDocument>();
  return 1;
}

int CDataTransfer::InitiateOLEToMSExcel() {
  if (!m_pExcel) m_pExcel = std::make_unique<CFlatSpreadsheet>();
  return 1;
}

int CDataTransfer::publish(const QByteArray& bytes, unsigned nameFormatId, const QString& extension) {
  const QString userFolder = currentUserFolder();
  const QString folder = userFolder + u'/' + kTransferFolder;
  QString error;
  if (userFolder.isEmpty()) {
    error = QStringLiteral("No user folder was found for the user '%1'.").arg(DeskGetCurrentUserName());
  } else if (platform::makePrivateFolder(folder, &error)) {
    // The next name of the series (Document1, Document2 ...) after those already there.
    QStringList names;
    // The extension is dropped, so files of different types count in the same number series.
    for (const QString& file : QDir(folder).entryList(QDir::Files))
      names << QFileInfo(file).completeBaseName();
    // One more than the largest number, so gaps are not filled: with Document1 and Document4
    // present the next is Document5.
    const long number = mostRecentNumber(names.join(u'\t'), Item(nameFormatId)) + 1;
    m_strFile =
        folder + u'/' + platform::FormatString(Item(nameFormatId), {QString::number(number)}) + extension;
    if (platform::writeFileAtomically(m_strFile, bytes, &error)) {
      // The target's own program first (it was dropped on), else the desktop's program
      // for the file's type. When neither opens it, the user learns where it is.
      if ((m_pTarget && m_pTarget->StartApplication(m_strFile)) ||
          QDesktopServices::openUrl(QUrl::fromLocalFile(m_strFile)))
        return 1;
      platform::AfxMessageBox(platform::FormatString(LoadUiString(IDS_TRANSFER_NOT_OPENED),
                                                     {QDir::toNativeSeparators(m_strFile)}),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
      // The file has been written and stays in the folder; only opening it failed.
      return 0;
    }
  }
  // Reached when the user folder is missing, the Transfer folder cannot be made or the file cannot
  // be written. Each of these has put its reason in error.
  platform::AfxMessageBox(platform::FormatString(LoadUiString(IDS_TRANSFER_FAILED), {error}),
                          platform::MB_OK | platform::MB_ICONSTOP);
  return 0;
}

int CDataTransfer::SetValueInCell(const QString& text, long row, long column) {
  // Gives 0 until InitiateOLEToMSExcel has made the spreadsheet.
  return m_pExcel && m_pExcel->SetCell(row, column, text) ? 1 : 0;
}

int CDataTransfer::AlignExcelColumns(int first, int last, int alignment) {
  if (!m_pExcel || first > last) return 0;
  // Stops at the first column that is refused; the columns before it keep their new alignment.
  for (int column = first; column <= last; ++column)
    if (!m_pExcel->SetColumnAlignment(column, alignment)) return 0;
  return 1;
}

int CDataTransfer::AutoFitExcelColumns(int, int) {
  if (!m_pExcel) return 0;
  for (int column = 1; column <= 6; ++column) m_pExcel->AutoFitColumn(column, m_nColumnValue);
  return 1;
}

QString CDataTransfer::GetMostRecentDoc(const QString& names, unsigned formatId) {
  const QString format = Item(formatId);
  const long largest = mostRecentNumber(names, format);
  if (largest == 0) return {};
  // The name is built from the format, not cut from the list, so it has the format's case:
  // "document7" in the list comes back as "Document7" for the format "Document%1".
  return platform::FormatString(format, {QString::number(largest)});
}

void CDataTransfer::CleanStringForTable(QString& text) {
  // The line feeds go before the carriage returns are replaced, so a CR LF pair leaves a single
  // character 1. A line feed on its own disappears without a trace.
  text.replace(u'\t', QStringLiteral("    "));
  text.remove(u'\n');
  text.replace(u'\r', QChar(1));
}

void CDataTransfer::TerminateRetChar(QString& text) { text.remove(u'\r'); }
