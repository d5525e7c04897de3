#pragma once
// Fault injection for the simulated handheld. The plan is stored with the device (the
// command line sets it, the sync server reads it at the start of a synchronisation):
//   - answer: the Nth call of a request answers the given code instead of its result;
//   - cancel: at the Nth call of a request the person cancels on the handheld, the call
//     answers code::kHandheldCancelled;
//   - drop: at the Nth call of a request the line goes dead: no answer, the connection
//     is closed;
//   - crash: at the Nth call of a request the handheld loses its power: no answer, and
//     only what it had kept before survives;
//   - a line speed limit in baud (0 = none).
// Requests are named by the synchronisation call the desktop makes ("SyncReadRecordAt",
// "SyncWriteRemoteRecord", ...); "*" counts every request.
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace handheld {

struct Fault {
  enum class Kind { Answer, Cancel, Drop, Crash };
  Kind kind = Kind::Answer;
  QString request;   // call name, or "*" for any
  int nth = 1;       // 1 = the first call
  quint32 code = 0;  // for Answer
  bool operator==(const Fault&) const = default;
};

struct FaultConfig {
  QList<Fault> faults;
  int baudLimit = 0;  // 0 = no limit
  bool operator==(const FaultConfig&) const = default;
};

// "answer", "cancel", "drop", "crash" and back; false for an unknown word.
QString faultKindName(Fault::Kind kind);
bool parseFaultKind(const QString& word, Fault::Kind* kind);

// What the server does with one request.
struct FaultAction {
  enum class Kind { None, Answer, Cancel, Drop, Crash };
  Kind kind = Kind::None;
  quint32 code = 0;  // Answer: the code; Cancel: code::kHandheldCancelled
};

// Counts the calls of one synchronisation and says which fault, if any, fires on each.
// Each fault fires once, on its Nth call. When several match the same call, the first
// in the plan wins.
class FaultTracker {
 public:
  explicit FaultTracker(const FaultConfig& config = {});
  // Counts one call of the request and returns what to do with it.
  FaultAction onRequest(const QString& request);
  int callCount(const QString& request) const;  // "*" gives all calls
  int baudLimit() const { return config_.baudLimit; }

 private:
  FaultConfig config_;
  QHash<QString, int> counts_;
  int total_ = 0;
};

}  // namespace handheld
