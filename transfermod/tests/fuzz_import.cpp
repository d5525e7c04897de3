// Fuzz target: an expense import from outside files. The input is a template (its length
// in the first two bytes, then its bytes, written as a .TPE file in the desktop root),
// a byte choosing comma- or tab-separated and the source's character set, and the source
// file. The template list reads the template, the engine loads the source through its
// mappings and writes every record into an expense table; nothing is read outside the
// files, and a loaded record never has more columns than the widest the engine reports.
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include "rectables/expense.h"
#include "transfermod/fields.h"
#include "transfermod/filetypes.h"
#include "transfermod/importengine.h"

namespace {

QString folder() { return QDir::tempPath() + "/orvo-import-fuzz"; }

void writeFile(const QString& path, const char* data, size_t size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(data, static_cast<qint64>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("ORVO_CONFIG_HOME", (folder() + "/config").toLocal8Bit());
  QDir().mkpath(folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t templateSize = std::min<size_t>(data[0] | size_t(data[1]) << 8, size - 3);
  const char* templateBytes = reinterpret_cast<const char*>(data + 2);
  const uint8_t choice = data[2 + templateSize];
  const char* source = reinterpret_cast<const char*>(data + 3 + templateSize);
  const size_t sourceSize = size - 3 - templateSize;
  const int format = (choice & 1) ? FORMAT_TSV : FORMAT_CSV;
  const int charset = (choice >> 1) % 3;

  const QString templatePath = folder() + "/Fuzz.TPE";
  const QString sourcePath = folder() + "/source.txt";
  writeFile(templatePath, templateBytes, templateSize);
  writeFile(sourcePath, source, sourceSize);

  CAllTemplates templates(MASK_EXPENSE);
  templates.ReadTemplates(folder(), QStringLiteral("TPE"), 1);
  for (int i = 0;; ++i) {
    CFileTypes* type = nullptr;
    if (templates.GetFileType(i, type) != TPL_SUCCESS) break;
    (void)type->GetDesc();
  }

  CGetImportFields engine(APP_EXPENSE, format, DeviceEXMap, templatePath, QString(), kAllCategories);
  if (engine.LoadImportData(format, sourcePath) == IMP_SUCCESS) {
    const ImportRecord* record = nullptr;
    for (engine.FindFirstRecord(record); record; engine.FindNextRecord(record)) {
      if (record->GetColumnCount() > engine.GetWidestRecord()) std::abort();
      for (int column = 0; column < record->GetColumnCount(); ++column)
        (void)engine.ColumnText(*record, column, charset);
    }
    rectables::CExpenseTable table;
    engine.WriteImportData(charset, &table);
  }
  return 0;
}
