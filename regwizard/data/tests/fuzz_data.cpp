// Fuzz target: any bytes as the data file and as the reminder schedule. Reading ends
// where the bytes stop making sense and never reads past them; what the data file keeps
// saves to bytes that read back whole.
#include <cstdint>
#include <cstdlib>

#include "regwizard/data/regfile.h"
#include "regwizard/data/reminders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  regwizard::data::RegFile file(QStringLiteral("fuzz"));
  file.parse(bytes);
  regwizard::data::RegFile again(QStringLiteral("fuzz"));
  if (!again.parse(file.serialise())) std::abort();

  regwizard::data::ManualClock clock;
  regwizard::data::ReminderKeeper keeper(clock);
  keeper.parse(bytes, bytes.first(std::min<qsizetype>(bytes.size(), 16)));
  if (keeper.records().size() > regwizard::data::ReminderKeeper::kMaxRecords) std::abort();
  (void)keeper.testValues();
  while (const regwizard::data::ReminderRecord* record = keeper.next()) (void)record->encode();
  return 0;
}
