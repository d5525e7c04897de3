/*
 * Lets the user choose and order the fields of an export, then writes the file. The dialog owns an
 * ExportWriter, and its list rows point at that writer's fields, so ticks act on the fields
 * directly while the row order is copied over on OK. The writer serves for one run: OK and Cancel
 * both destroy it, and a later OK does nothing.
 */
#include "transfermod/expflds.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/messagebox.h"
#include "transfermod/fieldlist.h"
#include "transferui.h"

using transfermod::ExportWriter;
using transfermod::uiText;

namespace transfermod {

// Builds a framed tip with the information icon on the left and one wrapped label for each text on
// the right. The widgets belong to the group and the group to `parent`, so the caller deletes
// nothing.
QGroupBox* makeTipGroup(QWidget* parent, const QStringList& texts) {
  auto* group = new QGroupBox(uiText(IDS_TIP), parent);
  auto* icon = new QLabel(group);
  // The icon size is taken from the style, so it matches the one in message boxes.
  const int size = parent->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  auto* column = new QVBoxLayout;
  for (const QString& text : texts) {
    auto* label = new QLabel(text, group);
    label->setWordWrap(true);
    column->addWidget(label);
  }
  auto* row = new QHBoxLayout(group);
  row->addWidget(icon);
  row->addLayout(column, 1);
  return group;
}

}  // namespace transfermod

// The public constructors below all end here; they differ only in the table type they hand to the
// writer.
CExpFlds::CExpFlds(QWidget* parent, std::unique_ptr<ExportWriter> writer)
    : CBaseDialog(kTemplateId, parent, 1, 0), m_writer(std::move(writer)) {
  setWindowTitle(uiText(IDS_EXPORT_FIELDS_CAPTION));
  m_pFieldList = new CFieldList(this);
  platform::setControlId(m_pFieldList, kFieldListId);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(uiText(IDS_BUTTON_OK), platform::IDOK, true));
  buttons->addWidget(makeButton(uiText(IDS_BUTTON_CANCEL), platform::IDCANCEL));
  buttons->addWidget(makeButton(uiText(IDS_BUTTON_HELP), IDHELP));
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(m_pFieldList, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(transfermod::makeTipGroup(this, {uiText(IDS_EXPORT_FIELDS_TIP)}));
  resize(360, 380);
}

// A null path is passed on as an empty string.
CExpFlds::CExpFlds(QWidget* parent, int format, const QString* path, rectables::CAddressTable* table)
    : CExpFlds(parent, std::make_unique<ExportWriter>(format, path ? *path : QString(), table)) {}

CExpFlds::CExpFlds(QWidget* parent, int format, const QString* path, rectables::CMemoTable* table)
    : CExpFlds(parent, std::make_unique<ExportWriter>(format, path ? *path : QString(), table)) {}

CExpFlds::CExpFlds(QWidget* parent, int format, const QString* path, rectables::CExpenseTable* table)
    : CExpFlds(parent, std::make_unique<ExportWriter>(format, path ? *path : QString(), table)) {}

CExpFlds::~CExpFlds() = default;

int CExpFlds::CanOpenExportFile(int format, const QString& path, QString& message) {
  return ExportWriter::CanOpenExportFile(format, path, message);
}

// The row height is set before the rows are added, so they are laid out at the right size from the
// start.
void CExpFlds::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_pFieldList->SetItemHeight(CFieldList::kItemHeight);
  FillListBox();
}

// Adds the fields by sort position, not by index, and stops at the first position that has no
// field. Clearing first makes it possible to call this again.
void CExpFlds::FillListBox() {
  m_pFieldList->clear();
  CGetImportFields* fields = Fields();
  if (!fields) return;
  for (int position = 0; position < fields->GetFieldCount(); ++position) {
    ImportFlds* field = nullptr;
    if (fields->FindBySortPosition(position, field) != IMP_SUCCESS) break;
    m_pFieldList->AddField(field);
  }
}

// Writes the file, closes the dialog and then reports the result.
void CExpFlds::OnOK() {
  if (!m_writer) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The order on screen becomes the order in the file: a field dragged to the third row gets
  // position 2.
  for (int row = 0; row < m_pFieldList->count(); ++row)
    if (ImportFlds* field = m_pFieldList->FieldAt(row)) field->SetPosition(row);
  const ImpError rc = m_writer->Write();
  // The text is fetched before the next line destroys the writer.
  const QString error = m_writer->errorText();
  m_writer.reset();
  // The wait cursor must be gone before a message box asks for a click.
  QGuiApplication::restoreOverrideCursor();
  // The dialog ends with IDOK even when writing failed; the caller learns of a failure from
  // neither the result nor a code, only the user does from the message.
  EndDialog(platform::IDOK);
  if (rc == IMP_SUCCESS)
    platform::AfxMessageBox(uiText(IDS_EXPORT_COMPLETE), platform::MB_OK | platform::MB_ICONINFORMATION);
  else if (rc == IMP_CANNOT_OPEN)
    platform::AfxMessageBox(uiText(IDS_EXPORT_OPEN_ERROR) + QLatin1Char('\n') + error,
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
  else
    platform::AfxMessageBox(uiText(IDS_EXPORT_ERROR) + error, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CExpFlds::OnCancel() {
  // Dropping the writer without calling Write leaves the export undone.
  m_writer.reset();
  CBaseDialog::OnCancel();
}
