/*
 * Turns the outcomes of a conduit run into sync log lines. Most outcome methods call heading
 * first, then write one coded entry and, where needed, plain lines with the record or a hint.
 * Texts are looked up by id, in the conduit's own resources first and then in the platform's
 * strings. Coded entries also go to the observer when one is set.
 */
#include "conduitmonitor/loglines.h"

#include "platform/logtext.h"
#include "synclog/synclog.h"

namespace conduitmonitor {

namespace {
const char kHandheldWord[] = "Handheld";
const char kHeadingPrefix[] = "-- ";
}  // namespace

// The pointer is stored as given, so the resource module must outlive this object; null sends
// every look-up to the platform strings. displayName must hold a callable, because heading and
// closing call it without a check.
LogLines::LogLines(const platform::ResourceModule* resources, std::function<QString()> displayName)
    : resources_(resources), displayName_(std::move(displayName)) {}

QString LogLines::text(uint32_t id) const {
  QString t = resources_ ? resources_->loadString(id) : QString();
  // Only a null string counts as missing: an empty but non-null text from the module is kept and
  // stops the fallback.
  if (t.isNull()) t = platform::LoadString(id);
  return t.isNull() ? QString() : t;
}

// The top byte of the ROM version selects the hint: 0x03503000 gives 3 and the version 3 text,
// 0x02000000 gives 2 and the other one.
uint32_t LogLines::memoryHint(uint32_t romVersion) const {
  return (romVersion >> 24) >= 3 ? text::kHandheldMemoryFull3 : text::kHandheldMemoryFull;
}

void LogLines::entry(const QString& line, int entryCode) {
  LogWriteEntry(line, entryCode, 0);
  if (observer) observer(entryCode, line);
}

void LogLines::heading() {
  // The name is written only while the log's error count is zero, and callers run this before
  // their own entry so that it stands above the message.
  if (LogErrorCount() == 0) plain(QString::fromLatin1(kHeadingPrefix) + displayName_());
}

// The loaded text takes the arguments as typed values; whatever it holds, it can read
// nothing beyond them.
QString LogLines::formatted(uint32_t id, std::initializer_list<QString> args) const {
  const QByteArray pattern = text(id).toUtf8();
  switch (args.size()) {
    case 0:
      return synclog::formatEntry(pattern.constData(), {});
    case 1:
      return synclog::formatEntry(pattern.constData(), {args.begin()[0]});
    case 2:
      return synclog::formatEntry(pattern.constData(), {args.begin()[0], args.begin()[1]});
    // Passes on exactly the first three arguments: a fourth would be dropped without notice, so a
    // longer list needs a case of its own.
    default:
      return synclog::formatEntry(pattern.constData(), {args.begin()[0], args.begin()[1], args.begin()[2]});
  }
}

void LogLines::notCopiedToHandheld(const QString& description, uint32_t romVersion) {
  heading();
  entry(text(text::kNotCopiedToHandheld), code::kNotCopiedToHandheld);
  plain(platform::escapeControls(description));
  plain(text(memoryHint(romVersion)));
}

void LogLines::notPurged() {
  heading();
  entry(text(text::kNotPurged), code::kNotPurged);
  plain(text(text::kCheckConnections));
}

void LogLines::notDeletedOnHandheld(const QString& description) {
  heading();
  entry(text(text::kNotDeletedOnHandheld), code::kNotDeletedOnHandheld);
  plain(platform::escapeControls(description));
  plain(text(text::kCheckConnections));
}

void LogLines::notModifiedOnHandheld(const QString& description) {
  heading();
  entry(text(text::kNotModifiedOnHandheld), code::kNotModifiedOnHandheld);
  plain(platform::escapeControls(description));
  plain(text(text::kCheckConnections));
}

void LogLines::notCopiedToDesktop(const QString& description) {
  heading();
  entry(text(text::kNotCopiedToDesktop), code::kNotCopiedToDesktop);
  plain(platform::escapeControls(description));
}

void LogLines::nextNotRead() {
  heading();
  entry(text(text::kNextNotRead), code::kNextNotRead);
  plain(text(text::kCheckConnections));
}

void LogLines::notSorted() {
  heading();
  entry(text(text::kNotSorted), code::kNotSorted);
  plain(text(text::kCheckConnections));
}

void LogLines::notArchived(const QString& reason) {
  heading();
  entry(text(text::kNotArchived), code::kNotArchived);
  plain(text(text::kDiskFull));
  // An empty reason adds no line, so callers without details can pass an empty string.
  if (!reason.isEmpty()) plain(QStringLiteral("     ") + platform::escapeControls(reason));
}

void LogLines::notSaved(const QString& reason) {
  heading();
  entry(text(text::kNotSaved), code::kNotSaved);
  plain(text(text::kDiskFull));
  if (!reason.isEmpty()) plain(QStringLiteral("     ") + platform::escapeControls(reason));
}

void LogLines::only15Categories(const QString& categoryName) {
  heading();
  entry(text(text::kOnly15Categories) + QStringLiteral(" '") + platform::escapeControls(categoryName) +
            QStringLiteral("'"),
        code::kOnly15Categories);
  plain(text(text::kChangedToUnfiled));
}

void LogLines::categoryDeleted(bool onHandheld, const QString& categoryName) {
  heading();
  // The side is the first argument and the category name the second; a replaced pattern has to
  // keep to that numbering.
  const QString side = onHandheld ? QString::fromLatin1(kHandheldWord) : text(text::kDesktop);
  entry(formatted(text::kCategoryDeleted, {side, categoryName}), code::kCategoryDeleted);
}

void LogLines::categoryNotMoved(const QString& categoryName) {
  heading();
  entry(formatted(text::kCategoryNotMoved, {categoryName}), code::kCategoryNotMoved);
  plain(text(text::kCheckConnections));
}

void LogLines::bothModified(const QString& description) {
  heading();
  entry(formatted(text::kBothModified, {description}), code::kBothModified);
}

void LogLines::bothModifiedNotArchived(const QString& description) {
  heading();
  entry(formatted(text::kBothModifiedNotArchived, {description}), code::kBothModifiedNotArchived);
}

void LogLines::modifiedAndDeleted(const QString& description) {
  heading();
  entry(formatted(text::kModifiedAndDeleted, {description}), code::kModifiedAndDeleted);
}

// The counts line reads "     Desktop = 12, Handheld = 10": the numbers in the stored
// format name the arguments' order, they are no field widths.
void LogLines::counts(uint32_t textId, long desktopCount, long handheldCount) {
  heading();
  entry(text(textId), code::kCountsDiffer);
  // Labels and counts alternate, and each must match its specifier: %s takes a text, %ld a long.
  plain(synclog::formatEntry("     %s = %ld, %s = %ld",
                             {text(text::kDesktop), desktopCount, kHandheldWord, handheldCount}));
}

void LogLines::movedTo1970(const QString& description) {
  heading();
  // Keeps at most 127 UTF-16 units of the description: one of 200 loses its last 73, a shorter one
  // stays whole.
  entry(formatted(text::kBefore1970, {description.left(127)}), code::kBefore1970);
}

// The coded entry opens the message and the plain line finishes it, with the handheld's name as
// first argument and the desktop's as second.
void LogLines::customCurrencyOverwritten(const QString& handheldName, const QString& desktopName) {
  entry(text(text::kCurrencyChanged), code::kCurrencyChanged);
  plain(formatted(text::kCurrencyOverwritten, {handheldName, desktopName}));
}

void LogLines::customCurrencyNotHeld(const QString& name) {
  plain(formatted(text::kCurrencyNotHeld, {name}));
}

void LogLines::runMarkFound(uint32_t textId) { plain(text(textId)); }

// The entry carries no text, so an observer has to recognise the start by its code.
void LogLines::started() { entry(QString(), code::kStarted); }

void LogLines::closing(int closingCode) { entry(displayName_(), closingCode); }

}  // namespace conduitmonitor
