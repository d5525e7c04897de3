/*
 * Turns fault kinds into words and back, and counts incoming requests to decide which configured
 * fault, if any, strikes each one.
 */
#include "handheld/faults.h"

#include "handheld/types.h"

namespace handheld {

QString faultKindName(Fault::Kind kind) {
  switch (kind) {
    case Fault::Kind::Answer:
      return QStringLiteral("answer");
    case Fault::Kind::Cancel:
      return QStringLiteral("cancel");
    case Fault::Kind::Drop:
      return QStringLiteral("drop");
    case Fault::Kind::Crash:
      return QStringLiteral("crash");
  }
  return {};
}

bool parseFaultKind(const QString& word, Fault::Kind* kind) {
  // The words come from faultKindName(), so both directions agree; a new kind must join this list
  // too.
  for (Fault::Kind k : {Fault::Kind::Answer, Fault::Kind::Cancel, Fault::Kind::Drop, Fault::Kind::Crash}) {
    if (word == faultKindName(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

FaultTracker::FaultTracker(const FaultConfig& config) : config_(config) {}

FaultAction FaultTracker::onRequest(const QString& request) {
  const int own = ++counts_[request];
  ++total_;
  for (const Fault& f : config_.faults) {
    // The counters rise before this test, so nth starts at 1. For requests A, B, A, a fault on *
    // with nth 3 and one on A with nth 2 both match the third; the one earlier in the list wins.
    const bool hit =
        f.request == QLatin1String("*") ? total_ == f.nth : (f.request == request && own == f.nth);
    if (!hit) continue;
    switch (f.kind) {
      case Fault::Kind::Answer:
        return {FaultAction::Kind::Answer, f.code};
      case Fault::Kind::Cancel:
        return {FaultAction::Kind::Cancel, code::kHandheldCancelled};
      case Fault::Kind::Drop:
        return {FaultAction::Kind::Drop, 0};
      case Fault::Kind::Crash:
        return {FaultAction::Kind::Crash, 0};
    }
  }
  return {};
}

int FaultTracker::callCount(const QString& request) const {
  if (request == QLatin1String("*")) return total_;
  return counts_.value(request, 0);
}

}  // namespace handheld
