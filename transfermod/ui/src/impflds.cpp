/*
 * Runs the dialog that pairs the columns of an import file with the fields of an address, memo or
 * expense table, then writes the records. The constructors load the file into the engine and,
 * without a template, apply a field order; OnInitDialog fills two side-by-side lists whose equal
 * row numbers form the pairing. Scanning changes the record on the data side and leaves the field
 * order alone. On OK the rows become field positions, before records are written or the order is
 * saved. CSubImpFlds reuses the dialog to edit an order held in a string and writes no records.
 */
#include "transfermod/impflds.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "logging.h"
#include "platform/messagebox.h"
#include "rectables/address.h"
#include "rectables/expense.h"
#include "rectables/memo.h"
#include "transfermod/exportwriter.h"
#include "transfermod/fieldlist.h"
#include "transfermod/fields.h"
#include "transfermod/importorder.h"
#include "transfermod/progressdlg.h"
#include "transferui.h"

using transfermod::uiText;

namespace {

// "Record " of the shared desktop library.
constexpr uint32_t IDS_RECORD = 314;
// The arrow pictures: normal, pressed, focused, disabled.
constexpr unsigned kPrevBitmaps[4] = {112, 118, 123, 398};
constexpr unsigned kNextBitmaps[4] = {114, 116, 122, 397};
constexpr int kLimitWithoutFont = 255;

}  // namespace

// Bundles what depends on the kind of table, so that one constructor can serve three. The overload
// picked by the table pointer's type sets app, map and table together, which is why the cast in
// writeRecords finds the type that m_appId promises.
struct CImpFlds::Target {
  AppID app;
  const DefaultMap* map;
  rectables::CBaseTable* table;
  rectables::CAddressTable* address;  // set for the address form only

  Target(rectables::CAddressTable* t) : app(APP_ADDRESS), map(DeviceABMap), table(t), address(t) {}
  Target(rectables::CMemoTable* t) : app(APP_MEMO), map(DeviceMPMap), table(t), address(nullptr) {}
  Target(rectables::CExpenseTable* t) : app(APP_EXPENSE), map(DeviceEXMap), table(t), address(nullptr) {}
};

// ---------------------------------------------------------------- construction

CImpFlds::CImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
                   const Target& target, int category, ImpError& result)
    : CBaseDialog(kTemplateId, parent, 1, 0),
      m_appId(target.app),
      m_nCategory(category),
      m_pTable(target.table),
      m_strTemplate(templatePath ? *templatePath : QString()) {
  const QString source = sourceFile ? *sourceFile : QString();
  m_engine =
      std::make_unique<CGetImportFields>(target.app, format, target.map, m_strTemplate, source, category);
  if (target.address)
    transfermod::RelabelAddressFields(*m_engine, *target.address, !TemplateGiven(),
                                      transfermod::LocaleCountryCode());
  // A failed load does not stop the construction: the code goes to the caller through result and
  // the controls are built regardless.
  result = m_engine->LoadImportData(format, source);
  m_strFileName = QLatin1Char('"') + QFileInfo(source).fileName() + QLatin1Char('"');
  m_strRecordLabel = uiText(IDS_RECORD) + QLatin1Char('1');

  setWindowTitle(uiText(IDS_IMPORT_FIELDS_CAPTION));
  m_pFieldList = new CFieldList(this);
  platform::setControlId(m_pFieldList, kFieldListId);
  m_pDataList = new CDataList(this);
  platform::setControlId(m_pDataList, kDataListId);
  auto* dataIn = new QLabel(uiText(IDS_DATA_IN), this);
  platform::setControlId(dataIn, kDataInId);
  m_pFileName = new QLabel(this);
  platform::setControlId(m_pFileName, kFileNameId);
  m_pRecordNumber = new QLabel(this);
  platform::setControlId(m_pRecordNumber, kRecordLabelId);
  m_pPrev = new CArrowButton(this);
  platform::setControlId(m_pPrev, kPrevId);
  m_pPrev->setAccessibleName(uiText(IDS_PREV_RECORD));
  m_pPrev->LoadBitmaps(transfermod::kTransferModule, kPrevBitmaps[0], kPrevBitmaps[1], kPrevBitmaps[2],
                       kPrevBitmaps[3]);
  m_pNext = new CArrowButton(this);
  platform::setControlId(m_pNext, kNextId);
  m_pNext->setAccessibleName(uiText(IDS_NEXT_RECORD));
  m_pNext->LoadBitmaps(transfermod::kTransferModule, kNextBitmaps[0], kNextBitmaps[1], kNextBitmaps[2],
                       kNextBitmaps[3]);
  connect(m_pPrev, &QAbstractButton::clicked, this, [this] { OnButtonPrev(); });
  connect(m_pNext, &QAbstractButton::clicked, this, [this] { OnButtonNext(); });
  m_pCharset = new QComboBox(this);
  platform::setControlId(m_pCharset, kCharsetComboId);
  // The item order matters: the row index goes to the engine as the character set, and
  // OnInitDialog selects a row by CHARSET_ANSI.
  m_pCharset->addItems({uiText(IDS_CHARSET_ANSI), uiText(IDS_CHARSET_DOS), uiText(IDS_CHARSET_MACINTOSH)});

  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(uiText(IDS_ORVO_FIELDS), this), 0, 0);
  auto* dataHeading = new QHBoxLayout;
  dataHeading->addWidget(dataIn);
  dataHeading->addWidget(m_pFileName, 1);
  lists->addLayout(dataHeading, 0, 1);
  lists->addWidget(m_pFieldList, 1, 0);
  lists->addWidget(m_pDataList, 1, 1);
  lists->setRowStretch(1, 1);
  auto* scan = new QHBoxLayout;
  scan->addWidget(m_pPrev);
  scan->addWidget(new QLabel(uiText(IDS_SCAN_RECORDS), this));
  scan->addWidget(m_pNext);
  scan->addSpacing(12);
  scan->addWidget(m_pRecordNumber);
  scan->addStretch();
  scan->addWidget(new QLabel(uiText(IDS_SOURCE_CHARSET), this));
  scan->addWidget(m_pCharset);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(uiText(IDS_BUTTON_OK), platform::IDOK, true));
  buttons->addWidget(makeButton(uiText(IDS_BUTTON_CANCEL), platform::IDCANCEL));
  buttons->addWidget(makeButton(uiText(IDS_RESET_BUTTON), kResetId));
  buttons->addWidget(makeButton(uiText(IDS_BUTTON_HELP), IDHELP));
  buttons->addStretch();
  auto* left = new QVBoxLayout;
  left->addLayout(lists, 1);
  left->addLayout(scan);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(transfermod::makeTipGroup(
      this,
      {uiText(IDS_IMPORT_TIP_ORDER), uiText(IDS_IMPORT_TIP_CATEGORY), uiText(IDS_IMPORT_TIP_UNMATCHED)}));
  resize(620, 520);
}

CImpFlds::CImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
                   rectables::CAddressTable* table, int category, ImpError& result)
    : CImpFlds(parent, format, templatePath, sourceFile, Target(table), category, result) {
  // The delegated constructor has created m_engine by now, which LoadFieldOrder needs. The call
  // sits here and not in the shared constructor, because CSubImpFlds goes through that one and
  // applies its own order instead.
  if (!TemplateGiven()) CImpFlds::LoadFieldOrder();
}

CImpFlds::CImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
                   rectables::CMemoTable* table, int category, ImpError& result)
    : CImpFlds(parent, format, templatePath, sourceFile, Target(table), category, result) {
  if (!TemplateGiven()) CImpFlds::LoadFieldOrder();
}

CImpFlds::CImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
                   rectables::CExpenseTable* table, int category, ImpError& result)
    : CImpFlds(parent, format, templatePath, sourceFile, Target(table), category, result) {
  if (!TemplateGiven()) CImpFlds::LoadFieldOrder();
}

CImpFlds::~CImpFlds() = default;

// ---------------------------------------------------------------- set-up and lists

void CImpFlds::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_pFieldList->SetItemHeight(CFieldList::kItemHeight);
  m_pDataList->SetItemHeight(CFieldList::kItemHeight);
  m_pFieldList->SetDataList(m_pDataList);
  m_pDataList->SetFieldList(m_pFieldList);
  // The lists have their sizes before the data list cuts its texts to its width.
  layout()->activate();
  m_pFileName->setText(m_strFileName);
  m_pRecordNumber->setText(m_strRecordLabel);
  m_engine->FindFirstRecord(m_pRecord);
  FillFieldListBox();
  // Must follow FillFieldListBox, which reads the positions. The rows keep the loaded order while
  // the fields return to their index: a field with index 2 shown in row 0 has position 2 again
  // until OK takes the positions from the rows.
  ResetFields();
  if (m_pRecord) {
    FillDataListBox();
    MatchListBoxes();
  }
  m_pCharset->setCurrentIndex(CHARSET_ANSI);
  m_pPrev->setEnabled(false);
  m_pNext->setEnabled(m_engine->GetRecordCount() > 1);
}

// Builds the rows by position, with a null row for a gap, and stops early once the fields are
// placed. With positions 0, 2 and 2, row 0 gets a field, row 1 is blank and row 2 gets whichever
// field the search returns; the other one is appended as row 3.
void CImpFlds::FillFieldListBox() {
  m_pFieldList->clear();
  const int count = m_engine->GetFieldCount();
  std::vector<bool> placed(static_cast<size_t>(count), false);
  int last = -1;
  for (int i = 0; i < count; ++i) last = std::max(last, m_engine->GetField(i)->GetPosition());
  int done = 0;
  for (int position = 0; done < count && position <= last; ++position) {
    ImportFlds* field = nullptr;
    int index = -1;
    if (m_engine->FindBySortPosition(position, field, &index) == IMP_SUCCESS &&
        !placed[static_cast<size_t>(index)]) {
      m_pFieldList->AddField(field);
      placed[static_cast<size_t>(index)] = true;
      ++done;
    } else {
      m_pFieldList->AddField(nullptr);
    }
  }
  // A field whose position no row reached still gets a row.
  for (int i = 0; i < count; ++i)
    if (!placed[static_cast<size_t>(i)]) m_pFieldList->AddField(m_engine->GetField(i));
}

void CImpFlds::ResetFields() {
  for (int i = 0; i < m_engine->GetFieldCount(); ++i) m_engine->GetField(i)->SetPosition(i);
}

// Puts two spaces in place of each CR LF pair, so the length is unchanged: a text of "a", CR, LF,
// "b" has four characters before and after. A lone CR or LF stays. Returns 1 when the text was
// changed, else 0.
int CImpFlds::StripOutCRLFChars(QString& text) {
  if (!text.contains(QLatin1String("\r\n"))) return 0;
  text.replace(QLatin1String("\r\n"), QLatin1String("  "));
  return 1;
}

// A combo box without a selection reports -1, which is taken as 0, the first character set.
int CImpFlds::Charset() const { return std::max(0, m_pCharset->currentIndex()); }

void CImpFlds::FillDataListBox() {
  m_pDataList->clear();
  if (!m_pRecord) return;
  // A column is shown up to twice what fits, so the list never holds a whole long note.
  const int average = m_pDataList->fontMetrics().averageCharWidth();
  // The division comes first, in whole characters: a width of 203 with an average of 7 gives 29,
  // so the limit is 58.
  const int limit = average > 0 ? 2 * (m_pDataList->viewport()->width() / average) : kLimitWithoutFont;
  for (int c = 0; c < m_pRecord->GetColumnCount(); ++c) {
    QString text = m_engine->ColumnText(*m_pRecord, c, Charset());
    // Done before the cut, which could otherwise split a CR LF pair and leave a lone CR in the
    // row.
    StripOutCRLFChars(text);
    text.truncate(limit);
    m_pDataList->addItem(text);
  }
}

// Pads the shorter list so that both have the same number of rows, as a row number pairs a field
// with a column. Five fields against seven columns gain two null rows. These stay for the
// following records, so a next record with four columns gets three empty texts.
void CImpFlds::MatchListBoxes() {
  while (m_pFieldList->count() < m_pDataList->count()) m_pFieldList->AddField(nullptr);
  while (m_pDataList->count() < m_pFieldList->count()) m_pDataList->addItem(QString());
}

// A field's position is its row number. Blank rows are skipped but still count, so a field in row
// 3 below a blank row 2 gets position 3, and nothing is paired with column 2.
void CImpFlds::TakePositionsFromList() {
  for (int row = 0; row < m_pFieldList->count(); ++row)
    if (ImportFlds* field = m_pFieldList->FieldAt(row)) field->SetPosition(row);
}

void CImpFlds::showRecordNumber() {
  m_pRecordNumber->setText(uiText(IDS_RECORD) + QString::number(m_engine->GetRecordCursor() + 1));
}

// ---------------------------------------------------------------- scanning and reset

void CImpFlds::OnButtonNext() {
  const int top = m_pFieldList->verticalScrollBar()->value();
  const ImportRecord* record = nullptr;
  m_engine->FindNextRecord(record);
  if (record) {
    m_pRecord = record;
    FillDataListBox();
    MatchListBoxes();
  }
  m_pFieldList->verticalScrollBar()->setValue(top);
  m_pFieldList->AlignDataList();
  showRecordNumber();
  if (m_engine->GetRecordCursor() >= m_engine->GetRecordCount() - 1) {
    // At the last record, cursor 2 of 3, this button is disabled. The other is enabled before it
    // gets the focus, because Qt ignores setFocus on a disabled widget.
    m_pNext->setEnabled(false);
    m_pPrev->setEnabled(true);
    m_pPrev->setFocus();
  }
  m_pPrev->setEnabled(true);
}

void CImpFlds::OnButtonPrev() {
  const int top = m_pFieldList->verticalScrollBar()->value();
  const ImportRecord* record = nullptr;
  m_engine->FindPrevRecord(record);
  if (record) {
    m_pRecord = record;
    FillDataListBox();
    MatchListBoxes();
  }
  m_pFieldList->verticalScrollBar()->setValue(top);
  m_pFieldList->AlignDataList();
  showRecordNumber();
  if (m_engine->GetRecordCursor() <= 0) {
    m_pPrev->setEnabled(false);
    m_pNext->setEnabled(true);
    m_pNext->setFocus();
  }
  m_pNext->setEnabled(m_engine->GetRecordCount() > 1);
}

void CImpFlds::OnResetOrder() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Positions come first, because FillFieldListBox orders the rows by them. Clearing the excluded
  // mark is what ResetFields leaves out.
  for (int i = 0; i < m_engine->GetFieldCount(); ++i) {
    m_engine->GetField(i)->SetPosition(i);
    m_engine->GetField(i)->SetExcluded(0);
  }
  FillFieldListBox();
  if (m_pRecord) {
    FillDataListBox();
    MatchListBoxes();
  }
  QGuiApplication::restoreOverrideCursor();
}

// Arrow button messages follow the same path as clicks. They are tested against the enabled state
// here, so that a message arriving while its button is disabled does nothing; it still counts as
// handled.
platform::LRESULT CImpFlds::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case CArrowButton::WM_IMPORT_NEXT:
      if (m_pNext->isEnabled()) OnButtonNext();
      return 0;
    case CArrowButton::WM_IMPORT_PREV:
      if (m_pPrev->isEnabled()) OnButtonPrev();
      return 0;
    default:
      return CBaseDialog::OnMessage(msg, wParam, lParam);
  }
}

void CImpFlds::OnButton(int id) {
  if (id == kResetId)
    OnResetOrder();
  else
    CBaseDialog::OnButton(id);
}

// ---------------------------------------------------------------- OK, Cancel and the order

ImpError CImpFlds::writeRecords(const ImportProgress& progress) {
  // m_pTable is held as the base type, so the cast recovers the concrete one for the engine. A
  // null table or a type that does not match m_appId falls through to IMP_BAD_FORMAT, which OnOK
  // reports as an error.
  switch (m_appId) {
    case APP_ADDRESS:
      if (auto* table = dynamic_cast<rectables::CAddressTable*>(m_pTable))
        return m_engine->WriteImportData(Charset(), table, progress);
      break;
    case APP_MEMO:
      if (auto* table = dynamic_cast<rectables::CMemoTable*>(m_pTable))
        return m_engine->WriteImportData(Charset(), table, progress);
      break;
    case APP_EXPENSE:
      if (auto* table = dynamic_cast<rectables::CExpenseTable*>(m_pTable))
        return m_engine->WriteImportData(Charset(), table, progress);
      break;
  }
  return IMP_BAD_FORMAT;
}

void CImpFlds::OnOK() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  CImportProgressDlg progress(this);
  progress.Create();
  // Painted at once, because the import below runs before control returns to the event loop.
  progress.repaint();
  // Without this the fields would still hold the positions set by ResetFields, and the arrangement
  // on screen would have no effect.
  TakePositionsFromList();
  const ImpError rc = writeRecords([&progress](int number) { progress.SetCounter(number); });
  progress.hide();
  QGuiApplication::restoreOverrideCursor();
  switch (rc) {
    case IMP_SUCCESS:
      break;
    // Shortened labels are a notice, not a failure: the order is saved and the dialog ends with
    // IDOK, as after a plain success.
    case IMP_LABEL_TRUNCATED:
      platform::AfxMessageBox(uiText(IDS_LABEL_TRUNCATED), platform::MB_OK);
      break;
    case IMP_CANCELLED:
      // Nothing was imported: the table is as it was.
      EndDialog(platform::IDCANCEL);
      return;
    default:
      platform::AfxMessageBox(errorText(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
      EndDialog(platform::IDCANCEL);
      return;
  }
  SaveFieldOrder();
  EndDialog(platform::IDOK);
}

void CImpFlds::OnCancel() { CBaseDialog::OnCancel(); }

void CImpFlds::LoadFieldOrder() { transfermod::LoadStoredFieldOrder(*m_engine); }

void CImpFlds::SaveFieldOrder() { transfermod::SaveStoredFieldOrder(*m_engine); }

// ---------------------------------------------------------------- order only

CSubImpFlds::CSubImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
                         rectables::CAddressTable* table, int category, ImpError& result,
                         const QString& fieldOrder)
    : CImpFlds(parent, format, templatePath, sourceFile, Target(table), category, result),
      m_strFieldOrder(fieldOrder) {
  // Going through the Target constructor skips the stored order of CImpFlds. m_strFieldOrder is
  // set by now, which LoadFieldOrder relies on; a template suppresses the order here too.
  if (!TemplateGiven()) CSubImpFlds::LoadFieldOrder();
}

CSubImpFlds::CSubImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
                         rectables::CMemoTable* table, int category, ImpError& result,
                         const QString& fieldOrder)
    : CImpFlds(parent, format, templatePath, sourceFile, Target(table), category, result),
      m_strFieldOrder(fieldOrder) {
  if (!TemplateGiven()) CSubImpFlds::LoadFieldOrder();
}

CSubImpFlds::CSubImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
                         rectables::CExpenseTable* table, int category, ImpError& result,
                         const QString& fieldOrder)
    : CImpFlds(parent, format, templatePath, sourceFile, Target(table), category, result),
      m_strFieldOrder(fieldOrder) {
  if (!TemplateGiven()) CSubImpFlds::LoadFieldOrder();
}

CSubImpFlds::~CSubImpFlds() = default;

// Writes no records. The positions must come from the rows first, since SaveFieldOrder formats
// them from the engine into m_strFieldOrder.
void CSubImpFlds::OnOK() {
  TakePositionsFromList();
  SaveFieldOrder();
  EndDialog(platform::IDOK);
}

void CSubImpFlds::LoadFieldOrder() {
  if (!transfermod::ApplyFieldOrder(*m_engine, m_strFieldOrder))
    qCWarning(lcTransfer) << "field order of the link ignored:" << m_strFieldOrder;
}

void CSubImpFlds::SaveFieldOrder() { m_strFieldOrder = transfermod::FormatFieldOrder(*m_engine); }
