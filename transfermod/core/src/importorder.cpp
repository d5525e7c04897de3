/*
 * Turns the order of the import fields and their exclusion marks into a text and back, and keeps
 * that text in the settings for each user. Saving and loading build the section and value name
 * with the same two functions, so they meet at the same setting. A text is checked in full before
 * any field is changed, and a stored one that is refused costs just a warning. It should be
 * applied after the data file is loaded, because the width of the file decides which positions are
 * accepted.
 */
#include "transfermod/importorder.h"

#include <QStringList>
#include <set>
#include <vector>

#include "deskcore/deskmessages.h"
#include "logging.h"
#include "orvocmn/orvocmn.h"
#include "transfermod/transferstrings.h"

namespace transfermod {

namespace {

// What the order value is read into, its terminator included.
constexpr uint32_t kOrderBuffer = 261;

// The whole text must be a number: "3x" and an empty part fail instead of giving 3 or 0.
bool readNumber(const QString& text, int& value) {
  bool ok = false;
  value = text.toInt(&ok);
  return ok;
}

}  // namespace

// Three fields reading columns 0, 2 and 1, the second left out, give "0,0|2,1|1,0". The pairs
// stand in field order, which is how ApplyFieldOrder assigns them.
QString FormatFieldOrder(const CGetImportFields& fields) {
  QStringList pairs;
  for (int i = 0; i < fields.GetFieldCount(); ++i) {
    const ImportFlds* f = fields.GetField(i);
    pairs << QStringLiteral("%1,%2").arg(f->GetPosition()).arg(f->GetExcluded());
  }
  return pairs.join(QLatin1Char('|'));
}

bool ApplyFieldOrder(CGetImportFields& fields, const QString& order) {
  if (order.isEmpty()) return true;
  const int count = fields.GetFieldCount();
  // A file may be wider than the field list, and a field may then read one of the extra columns: 4
  // fields and a widest record of 7 allow positions 0 to 6.
  const int columns = std::max(count, fields.GetWidestRecord());
  const QStringList pairs = order.split(QLatin1Char('|'));
  // Fewer pairs than fields are accepted, and the remaining fields keep their settings.
  if (pairs.size() > count) return false;
  // The changes are made on copies, so a refusal at any pair leaves the fields untouched.
  std::vector<int> positions(static_cast<size_t>(count)), excluded(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    positions[static_cast<size_t>(i)] = fields.GetField(i)->GetPosition();
    excluded[static_cast<size_t>(i)] = fields.GetField(i)->GetExcluded();
  }
  for (int i = 0; i < pairs.size(); ++i) {
    const QStringList parts = pairs[i].split(QLatin1Char(','));
    int position = 0, flag = 0;
    if (parts.size() != 2 || !readNumber(parts[0], position) || !readNumber(parts[1], flag)) return false;
    if (position < 0 || position >= columns || (flag != 0 && flag != 1)) return false;
    positions[static_cast<size_t>(i)] = position;
    excluded[static_cast<size_t>(i)] = flag;
  }
  // Every field must keep a place of its own, those the text leaves alone included.
  if (std::set<int>(positions.begin(), positions.end()).size() != positions.size()) return false;
  for (int i = 0; i < count; ++i) {
    fields.GetField(i)->SetPosition(positions[static_cast<size_t>(i)]);
    fields.GetField(i)->SetExcluded(excluded[static_cast<size_t>(i)]);
  }
  return true;
}

QString ImportOrderSection(AppID app) {
  // Settings names are never translated: every program must find them.
  switch (app) {
    case APP_ADDRESS:
      return QStringLiteral("Address Book");
    case APP_MEMO:
      return QStringLiteral("Memo List");
    case APP_EXPENSE:
      return QStringLiteral("Expense");
  }
  return {};
}

// The leading user number keeps the orders of several users apart within one section: user 7 gets
// a name starting with "7_".
QString ImportOrderValueName(int userId) {
  return QString::number(userId) + QLatin1Char('_') + TransferString(IDS_IMPORT_ORDER);
}

void LoadStoredFieldOrder(CGetImportFields& fields) {
  const int user = DeskGetCurrentUserId();
  // User 0 has no order of its own, neither here nor in SaveStoredFieldOrder.
  if (user == 0) return;
  char buffer[kOrderBuffer] = {};
  uint32_t size = kOrderBuffer;
  const QByteArray section = ImportOrderSection(fields.GetAppID()).toUtf8();
  const QByteArray name = ImportOrderValueName(user).toUtf8();
  if (CmnReadSettingString(section.constData(), name.constData(), buffer, &size, "") != kCmnOk) return;
  const QString order = QString::fromUtf8(buffer);
  // A text that does not fit the current fields or file is no error for the import, which goes on
  // with the order it had.
  if (!ApplyFieldOrder(fields, order)) qCWarning(lcTransfer) << "stored import order ignored:" << order;
}

void SaveStoredFieldOrder(const CGetImportFields& fields) {
  const int user = DeskGetCurrentUserId();
  if (user == 0) return;
  const QByteArray section = ImportOrderSection(fields.GetAppID()).toUtf8();
  const QByteArray name = ImportOrderValueName(user).toUtf8();
  if (CmnWriteSettingString(section.constData(), name.constData(),
                            FormatFieldOrder(fields).toUtf8().constData()) != kCmnOk)
    qCWarning(lcTransfer) << "import order not saved";
}

}  // namespace transfermod
