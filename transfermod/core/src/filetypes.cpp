#include "transfermod/filetypes.h"

#include <QDir>
#include <QFileInfo>

#include "logging.h"
#include "transfermod/fields.h"
#include "transfermod/textstream.h"
#include "transfermod/transferstrings.h"

const FileTypeRow kBuiltInFileTypes[] = {
    {DIRECTION_BOTH, FORMAT_ADDRESS_ARCHIVE, IDS_FILTER_ADDRESS_ARCHIVE, MASK_ADDRESS},
    {DIRECTION_BOTH, FORMAT_MEMO_ARCHIVE, IDS_FILTER_MEMO_ARCHIVE, MASK_MEMO},
    {DIRECTION_BOTH, FORMAT_CALENDAR_ARCHIVE, IDS_FILTER_CALENDAR_ARCHIVE, MASK_CALENDAR},
    {DIRECTION_BOTH, FORMAT_TODO_ARCHIVE, IDS_FILTER_TODO_ARCHIVE, MASK_TODO},
    {DIRECTION_BOTH, FORMAT_EXPENSE_ARCHIVE, IDS_FILTER_EXPENSE_ARCHIVE, MASK_EXPENSE},
    {DIRECTION_IMPORT, FORMAT_CSV, IDS_FILTER_CSV_IMPORT, MASK_ADDRESS | MASK_MEMO | MASK_EXPENSE},
    {DIRECTION_EXPORT, FORMAT_CSV, IDS_FILTER_CSV_EXPORT, MASK_ADDRESS | MASK_MEMO | MASK_EXPENSE},
    {DIRECTION_IMPORT, FORMAT_TSV, IDS_FILTER_TSV_IMPORT, MASK_ADDRESS | MASK_MEMO | MASK_EXPENSE},
    {DIRECTION_EXPORT, FORMAT_TSV, IDS_FILTER_TSV_EXPORT, MASK_ADDRESS | MASK_MEMO | MASK_EXPENSE},
    {DIRECTION_BOTH, FORMAT_TEXT, IDS_FILTER_TEXT, MASK_MEMO},
    {0, 0, 0, 0},
};

namespace {

// The format a template's keyword names, or -1.
int templateFormat(const QByteArray& keyword) {
  const QByteArray k = keyword.toUpper();
  if (k == "CSV") return FORMAT_CSV;
  if (k == "TSV") return FORMAT_TSV;
  if (k == "DBF") return FORMAT_DBF;
  return -1;
}

}  // namespace

CFileTypes::CFileTypes() = default;
CFileTypes::~CFileTypes() = default;

CAllTemplates::CAllTemplates(int mask) : m_nMask(mask) {}
CAllTemplates::~CAllTemplates() = default;

TplError CAllTemplates::ReadTemplates(const QString& folder, const QString& extension, int import) {
  m_types.clear();
  const int wanted = import ? DIRECTION_IMPORT : DIRECTION_EXPORT;
  for (const FileTypeRow* row = kBuiltInFileTypes; row->direction != 0; ++row) {
    if (!(row->mask & m_nMask)) continue;
    if (row->direction != DIRECTION_BOTH && row->direction != wanted) continue;
    auto type = std::make_unique<CFileTypes>();
    type->SetFormat(row->format);
    type->SetDesc(TransferString(row->filterStringId));
    m_types.push_back(std::move(type));
  }
  if (folder.isEmpty() || extension.isEmpty()) return TPL_SUCCESS;

  // Broken links are listed too: a template that is there but cannot be read is reported.
  const QDir dir(folder);
  const QStringList names =
      dir.entryList({QStringLiteral("*.") + extension}, QDir::Files | QDir::System, QDir::Name);
  for (const QString& name : names) {
    const QString path = folder + QLatin1Char('/') + name;
    transfermod::TextReader reader;
    if (!reader.open(path)) {
      qCWarning(lcTransfer) << "template scan stopped:" << reader.errorText();
      return TPL_CANNOT_OPEN;
    }
    QByteArray keyword, description, field;
    int column = 0, format = -1;
    int rc;
    while ((rc = SVGetField(reader, field, ',')) == SV_FIELD) {
      if (column == 0) format = templateFormat(field);
      if (column == 1) description = field;
      ++column;
    }
    if (rc == SV_BAD_INPUT || format < 0) {
      qCInfo(lcTransfer) << "not a template:" << path << reader.errorText();
      continue;
    }
    auto type = std::make_unique<CFileTypes>();
    type->SetFormat(format);
    type->SetDesc(importText(CHARSET_ANSI, description, reader.isUtf8()));
    type->SetFilename(path);
    m_types.push_back(std::move(type));
  }
  return TPL_SUCCESS;
}

TplError CAllTemplates::GetFileType(int index, CFileTypes*& type) const {
  if (index < 0 || index >= GetCount()) return TPL_PAST_END;
  type = m_types[static_cast<size_t>(index)].get();
  return TPL_SUCCESS;
}

namespace {

// The patterns a template's data files have: those of the built-in import type of its
// format.
QString templatePatterns(int format) {
  if (format == FORMAT_CSV) return TransferString(IDS_FILTER_CSV_IMPORT).section(QLatin1Char('|'), 1, 1);
  if (format == FORMAT_TSV) return TransferString(IDS_FILTER_TSV_IMPORT).section(QLatin1Char('|'), 1, 1);
  return QStringLiteral("*.dbf");
}

}  // namespace

QString CAllTemplates::GetFilter() const {
  QString filter;
  for (const auto& t : m_types) {
    if (t->GetFilename().isEmpty()) {
      filter += t->GetDesc();
      continue;
    }
    // A template's description names no patterns: joined as it stands it would run into
    // the next entry. Each template is a pair of its own, with its format's patterns (and
    // its file's name when it has no description, so that no entry is left out).
    // A description that brings a pair of its own gives its first part only.
    const QString described = t->GetDesc().section(QLatin1Char('|'), 0, 0).trimmed();
    const QString name = described.isEmpty() ? QFileInfo(t->GetFilename()).fileName() : described;
    filter += name + QLatin1Char('|') + templatePatterns(t->Format()) + QLatin1Char('|');
  }
  return filter + QLatin1Char('|');
}

int CAllTemplates::GetExtType(const QString& extension, CFileTypes*& type) const {
  const QString pattern = QStringLiteral("|*.") + extension.toLower();
  for (const auto& t : m_types) {
    const qsizetype at = t->GetDesc().indexOf(pattern);
    if (at >= 0) {
      type = t.get();
      return static_cast<int>(at);
    }
  }
  return -1;
}
