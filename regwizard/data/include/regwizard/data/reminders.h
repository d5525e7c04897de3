#pragma once
// The reminder schedule: 220-byte records (at most 20) kept back to back in the binary
// settings value "Schedules" under RegReminders, with the test settings "TestVals"
// ("minutes-between-passes passes interval-minutes"). The wizard adds a reminder when the
// owner puts registration off; the scheduler run at logon reads them, re-arms and voids.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "regwizard/data/clock.h"
#include "regwizard/data/regwizard_data_export.h"

namespace regwizard::data {

// One reminder; times are seconds since 1970 (32-bit in the record).
struct REGWIZARD_DATA_EXPORT ReminderRecord {
  static constexpr qsizetype kSize = 220;
  static constexpr qsizetype kMaxName = 31;
  static constexpr qsizetype kMaxProgram = 127;

  QByteArray tag = "RMD1";  // "VOID" once given up
  QByteArray key;           // the product code (four bytes, blanks when none)
  QByteArray productName;   // at most 31 bytes
  uint32_t created = 0;
  uint32_t due = 0;  // 0: not scheduled
  uint32_t interval = 0;
  QByteArray dueText;  // "YYMMDDhhmm", or eleven "0" when not scheduled
  uint32_t count = 0;  // times re-armed
  QByteArray program;  // the wizard's path, at most 127 bytes; empty: the scheduler's own choice

  bool isVoid() const { return tag == "VOID"; }
  // The 220 bytes.
  QByteArray encode() const;
  // A record from 220 bytes (null when shorter). Texts end at their first zero byte.
  static std::optional<ReminderRecord> decode(QByteArrayView bytes);
};

// The numbers "%ld %ld %ld" reads from the start of a text, at most `most`.
REGWIZARD_DATA_EXPORT std::vector<long> scanNumbers(QByteArrayView text, int most = 3);

class REGWIZARD_DATA_EXPORT ReminderKeeper {
 public:
  static constexpr int kMaxRecords = 20;

  explicit ReminderKeeper(Clock& clock = systemClock());
  // Writes the schedule back when it was changed.
  ~ReminderKeeper();
  ReminderKeeper(const ReminderKeeper&) = delete;
  ReminderKeeper& operator=(const ReminderKeeper&) = delete;

  // Reads "TestVals" and "Schedules" from the settings store.
  void load();
  // The records from a "Schedules" value: 220 bytes each while the data lasts and the
  // tag begins with "RM"; at most 20.
  void parse(QByteArrayView schedules, QByteArrayView testVals);

  // load(); a third TestVals number above 0 replaces the minutes; the new record (due
  // now + minutes) replaces the one with the same key or, while fewer than 20 are held,
  // goes at the end; save(). A program path longer than 127 bytes is stored empty.
  void add(QByteArrayView key, QByteArrayView productName, const QString& program, long minutes);
  // Every record of the key: a new interval when minutes is above 0, due now + interval,
  // one more count.
  void rearm(QByteArrayView key, long minutes);
  // Every record of the key is given up.
  void giveUp(QByteArrayView key);
  // The next record from the read position that is not given up, or null.
  const ReminderRecord* next();
  void rewind() { readPosition_ = 0; }
  bool isDue(const ReminderRecord& record) const;
  // Drops the given-up records and writes the others as "Schedules".
  bool save();

  const std::vector<ReminderRecord>& records() const { return records_; }
  const QByteArray& testVals() const { return testVals_; }
  // TestVals' numbers, when the text is longer than two characters.
  std::vector<long> testValues() const;
  bool changed() const { return changed_; }

 private:
  ReminderRecord* find(QByteArrayView key);
  void setDue(ReminderRecord& record, platform::TimeValue now) const;

  Clock& clock_;
  std::vector<ReminderRecord> records_;
  QByteArray testVals_;
  std::size_t readPosition_ = 0;
  bool changed_ = false;
};

// The cancel dialog's reminder interval: TestVals' third number when it is 1 to 999,
// else 20160 minutes (two weeks).
REGWIZARD_DATA_EXPORT long reminderIntervalMinutes();

// A reminder key: the product code's first four bytes, blanks when shorter or none.
REGWIZARD_DATA_EXPORT QByteArray reminderKey(QByteArrayView productCode);

}  // namespace regwizard::data
