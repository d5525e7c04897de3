/*
 * Keeps a schedule of product reminders in the settings store as a run of fixed-size binary
 * records. ReminderKeeper loads and parses them, hands them out one by one through next(), and
 * changes them through add(), rearm() and giveUp(). add() saves at once, while the other two set
 * changed_ and leave the writing to a later save() or the destructor. Numbers in a second stored
 * text can replace the reminder interval.
 */
#include "regwizard/data/reminders.h"

#include <platform/bytes.h>
#include <platform/settings.h>
#include <QFile>
#include <algorithm>
#include <climits>

#include "logging.h"
#include "regwizard/data/regstate.h"

namespace regwizard::data {
namespace {

constexpr qsizetype kTagSize = 4;
constexpr qsizetype kNameField = 32;
constexpr qsizetype kDueTextField = 12;
constexpr qsizetype kProgramField = 128;
// Fourteen days of 24 hours of 60 minutes.
constexpr long kTwoWeeksMinutes = 20160;

QString remindersKey() { return QString::fromLatin1(places::kRemindersKey); }

// A zero-terminated text in a field of fixed size: at most size - 1 bytes, the rest zero.
void writeText(platform::ByteWriter& out, QByteArrayView text, qsizetype size) {
  // One byte is held back so that a zero follows even a text that was cut.
  const QByteArrayView kept = text.first(std::min(text.size(), size - 1));
  out.raw(kept.data(), kept.size());
  out.zeros(size - kept.size());
}

QByteArray readText(platform::ByteReader& in, qsizetype size) {
  const QByteArray field = in.bytes(size);
  const qsizetype end = field.indexOf('\0');
  // A field without a zero byte is taken at its full width.
  return end < 0 ? field : field.left(end);
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// The order and widths here must match decode(), which reads by position. They add up to 220
// bytes: 12 for the length and two keys, 32 for the name, 12 for three numbers, 12 for the due
// text, 4 for the count, 16 zeros, 128 for the program and 4 at the end.
QByteArray ReminderRecord::encode() const {
  platform::ByteWriter out;
  out.u32(static_cast<uint32_t>(kSize));
  out.bytes(reminderKey(tag));
  out.bytes(reminderKey(key));
  writeText(out, productName, kNameField);
  out.u32(created);
  out.u32(due);
  out.u32(interval);
  writeText(out, dueText, kDueTextField);
  out.u32(count);
  out.zeros(16);
  // A path that is too long is left out altogether, since a shortened one would name some other
  // file.
  writeText(out, program.size() > kMaxProgram ? QByteArray() : program, kProgramField);
  out.bytes("ZZ");
  out.zeros(2);
  return out.take();
}

// Nothing is returned for fewer than kSize bytes; beyond that no content is checked here. parse()
// looks at the tag, and the last four bytes are not read.
std::optional<ReminderRecord> ReminderRecord::decode(QByteArrayView bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  platform::ByteReader in(bytes.data(), kSize);
  ReminderRecord r;
  in.u32();  // the record length; each record is 220 bytes whatever it says
  r.tag = in.bytes(kTagSize);
  r.key = in.bytes(kTagSize);
  r.productName = readText(in, kNameField);
  r.created = in.u32();
  r.due = in.u32();
  r.interval = in.u32();
  r.dueText = readText(in, kDueTextField);
  r.count = in.u32();
  in.skip(16);
  r.program = readText(in, kProgramField);
  return r;
}

// Reads whitespace-separated integers until most are found or something else turns up: "5 -7 x 9"
// gives 5 and -7.
std::vector<long> scanNumbers(QByteArrayView text, int most) {
  std::vector<long> numbers;
  qsizetype i = 0;
  while (static_cast<int>(numbers.size()) < most) {
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') break;
    long value = 0;
    // The test before multiplying keeps the value from overflowing: too many digits stop at
    // LONG_MAX, which can still be negated.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value > (LONG_MAX - 9) / 10 ? LONG_MAX : value * 10 + (text[i] - '0');
    numbers.push_back(negative ? -value : value);
  }
  return numbers;
}

// Pads with spaces, so AB becomes AB and two spaces; longer codes lose all after the fourth byte.
// Keys must go through here before being compared with a record's key.
QByteArray reminderKey(QByteArrayView productCode) {
  QByteArray key = productCode.first(std::min<qsizetype>(productCode.size(), kTagSize)).toByteArray();
  key.append(kTagSize - key.size(), ' ');
  return key;
}

ReminderKeeper::ReminderKeeper(Clock& clock) : clock_(clock) {}

ReminderKeeper::~ReminderKeeper() {
  if (changed_) save();
}

void ReminderKeeper::load() {
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  parse(store.readBinary(remindersKey(), QString::fromLatin1(places::kSchedules)),
        store.readString(remindersKey(), QString::fromLatin1(places::kTestVals)).toLatin1());
}

// Replaces all state, including the read position and any unsaved changes. A last piece shorter
// than a whole record is ignored.
void ReminderKeeper::parse(QByteArrayView schedules, QByteArrayView testVals) {
  records_.clear();
  readPosition_ = 0;
  changed_ = false;
  testVals_ = testVals.toByteArray();
  for (qsizetype at = 0; at + ReminderRecord::kSize <= schedules.size(); at += ReminderRecord::kSize) {
    std::optional<ReminderRecord> record =
        ReminderRecord::decode(schedules.sliced(at, ReminderRecord::kSize));
    // The first tag that does not start with RM ends the schedule, so even good records behind it
    // are not read. That is why save() removes void records instead of writing them.
    if (!record->tag.startsWith("RM")) {
      qCInfo(lcData) << "The reminder schedule ends at offset" << at << "with the tag" << record->tag;
      break;
    }
    if (static_cast<int>(records_.size()) == kMaxRecords) {
      qCInfo(lcData) << "The reminder schedule holds more than" << kMaxRecords
                     << "records; the rest are dropped";
      break;
    }
    records_.push_back(std::move(*record));
  }
}

std::vector<long> ReminderKeeper::testValues() const {
  return testVals_.size() > 2 ? scanNumbers(testVals_) : std::vector<long>{};
}

// The pointer leads into records_ and holds until records are added, removed or loaded again.
ReminderRecord* ReminderKeeper::find(QByteArrayView key) {
  const QByteArray wanted = reminderKey(key);
  for (ReminderRecord& record : records_)
    if (record.key == wanted) return &record;
  return nullptr;
}

void ReminderKeeper::setDue(ReminderRecord& record, platform::TimeValue now) const {
  record.due = static_cast<uint32_t>(now + record.interval);
  // The text is made from the stored number, so the two name the same moment.
  record.dueText = stampText(record.due);
}

void ReminderKeeper::add(QByteArrayView key, QByteArrayView productName, const QString& program,
                         long minutes) {
  // Works on the schedule as stored now. Changes from rearm() or giveUp() that are not yet saved
  // are lost here, so save() them before adding.
  load();
  const std::vector<long> values = testValues();
  // A positive third number in the stored text overrides the caller's minutes.
  if (values.size() >= 3 && values[2] > 0) minutes = values[2];
  ReminderRecord record;
  record.key = reminderKey(key);
  record.productName =
      productName.first(std::min(productName.size(), ReminderRecord::kMaxName)).toByteArray();
  const platform::TimeValue now = clock_.now();
  record.created = static_cast<uint32_t>(now);
  // The interval is held in seconds: 20160 minutes become 1209600. A negative number of minutes
  // gives 0, which makes the reminder due at once.
  record.interval =
      static_cast<uint32_t>(std::clamp<long long>(static_cast<long long>(minutes) * 60, 0, UINT32_MAX));
  setDue(record, now);
  record.program = QFile::encodeName(program);
  if (record.program.size() > ReminderRecord::kMaxProgram) {
    qCInfo(lcData) << "The program path" << program << "is longer than" << ReminderRecord::kMaxProgram
                   << "bytes: the reminder names no program";
    record.program.clear();
  }
  // One record per key: an existing one is replaced whole, its count included, which works even
  // when the schedule is full.
  if (ReminderRecord* same = find(key))
    *same = std::move(record);
  else if (static_cast<int>(records_.size()) < kMaxRecords)
    records_.push_back(std::move(record));
  else
    qCInfo(lcData) << "The reminder schedule is full: no reminder for" << key;
  save();
}

// Counts the new interval from now and not from the old due time. With minutes of 0 or less the
// record keeps its interval.
void ReminderKeeper::rearm(QByteArrayView key, long minutes) {
  const QByteArray wanted = reminderKey(key);
  const platform::TimeValue now = clock_.now();
  for (ReminderRecord& record : records_) {
    if (record.key != wanted) continue;
    if (minutes > 0)
      record.interval =
          static_cast<uint32_t>(std::min<long long>(static_cast<long long>(minutes) * 60, UINT32_MAX));
    setDue(record, now);
    ++record.count;
    changed_ = true;
  }
}

void ReminderKeeper::giveUp(QByteArrayView key) {
  const QByteArray wanted = reminderKey(key);
  for (ReminderRecord& record : records_) {
    if (record.key != wanted) continue;
    // The record is marked but stays in place, so a pointer that next() returned remains usable
    // until save() removes it.
    record.tag = "VOID";
    changed_ = true;
  }
}

// Goes forward through the records once; parse() sets the position back to the start.
const ReminderRecord* ReminderKeeper::next() {
  while (readPosition_ < records_.size()) {
    const ReminderRecord& record = records_[readPosition_++];
    if (!record.isVoid()) return &record;
  }
  return nullptr;
}

// The due second itself is not enough: with due at 1000 the answer turns true at 1001. A due time
// of 0 means not due.
bool ReminderKeeper::isDue(const ReminderRecord& record) const {
  return record.due != 0 && clock_.now() > static_cast<platform::TimeValue>(record.due);
}

bool ReminderKeeper::save() {
  std::erase_if(records_, [](const ReminderRecord& r) { return r.isVoid(); });
  readPosition_ = std::min(readPosition_, records_.size());
  QByteArray schedules;
  for (const ReminderRecord& record : records_) schedules += record.encode();
  // Cleared before the write, so after a failure the destructor does not try again.
  changed_ = false;
  platform::SettingsStore& store = platform::SettingsStore::instance();
  if (store.writeBinary(remindersKey(), QString::fromLatin1(places::kSchedules), schedules)) return true;
  qCWarning(lcData) << "The reminder schedule could not be written:" << store.errorString();
  return false;
}

// The third stored number counts if it lies between 1 and 999: "0 0 5" gives 5, while "0 0 1000"
// or fewer than three numbers give two weeks.
long reminderIntervalMinutes() {
  const QByteArray testVals = platform::SettingsStore::instance()
                                  .readString(remindersKey(), QString::fromLatin1(places::kTestVals))
                                  .toLatin1();
  if (testVals.size() < 3) return kTwoWeeksMinutes;
  const std::vector<long> values = scanNumbers(testVals);
  return values.size() >= 3 && values[2] >= 1 && values[2] <= 999 ? values[2] : kTwoWeeksMinutes;
}

}  // namespace regwizard::data
