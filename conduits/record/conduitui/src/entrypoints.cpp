/*
 * Answers a conduit's information requests and turns a dialog choice into a stored sync type and
 * scope. Both configure overloads go through choose, which maps the current type to a radio, calls
 * the runner it was handed and maps the answer back. Because the runner is a parameter, nothing
 * here depends on how a dialog is shown. The argument checks return at the first failure, so their
 * order decides which code a caller sees when several things are wrong.
 */
#include "conduitui/entrypoints.h"

#include <cstring>
#include <iterator>

namespace conduitui {

using vexlink::SyncType;

namespace {

// Indexed by radio number in syncTypeForRadio, so the order of each table must agree with the
// numbers radioForSyncType returns.
constexpr int32_t kRecordTypes[] = {int32_t(SyncType::FastSync), int32_t(SyncType::CopyDesktopToHandheld),
                                    int32_t(SyncType::CopyHandheldToDesktop), int32_t(SyncType::DoNothing)};
constexpr int32_t kBackupTypes[] = {int32_t(SyncType::CopyHandheldToDesktop),
                                    int32_t(SyncType::CopyDesktopToHandheld), int32_t(SyncType::DoNothing)};
constexpr int32_t kInstallTypes[] = {int32_t(SyncType::CopyDesktopToHandheld), int32_t(SyncType::DoNothing)};

// The UTF-8 text cut to at most `room` bytes without splitting a character.
QByteArray fitted(const QString& text, qsizetype room) {
  QByteArray bytes = text.toUtf8();
  if (bytes.size() <= room) return bytes;
  // Starts on the first byte that would be dropped and backs up while it is a continuation byte.
  // With "aé" (61 C3 A9) and room 2, byte 2 is A9, so cut falls to 1, where C3 starts a character,
  // and "a" is left.
  qsizetype cut = room;
  while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80) --cut;
  return bytes.left(cut);
}

// Copies the text with its terminator into `size` bytes; false when nothing fits.
bool copyText(const QString& text, char* buffer, int32_t size) {
  if (!buffer || size <= 0 || text.isEmpty()) return false;
  const QByteArray bytes = fitted(text, size - 1);
  // Reached with a size of 1, or when the first character alone is too long; the buffer is then
  // left untouched.
  if (bytes.isEmpty()) return false;
  std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
  buffer[bytes.size()] = '\0';
  return true;
}

}  // namespace

int radioForSyncType(ActionDialog dialog, int32_t syncType) {
  switch (dialog) {
    case ActionDialog::Record:
      if (syncType == int32_t(SyncType::CopyHandheldToDesktop)) return 2;
      if (syncType == int32_t(SyncType::CopyDesktopToHandheld)) return 1;
      // Two types share this radio, so a slow sync confirmed with OK is stored as FastSync.
      if (syncType == int32_t(SyncType::FastSync) || syncType == int32_t(SyncType::SlowSync)) return 0;
      return 3;
    case ActionDialog::Backup:
      if (syncType == int32_t(SyncType::CopyHandheldToDesktop)) return 0;
      if (syncType == int32_t(SyncType::CopyDesktopToHandheld)) return 1;
      return 2;
    case ActionDialog::Install:
      return syncType == int32_t(SyncType::CopyDesktopToHandheld) ? 0 : 1;
  }
  return -1;
}

int32_t syncTypeForRadio(ActionDialog dialog, int radio) {
  const auto pick = [radio](const auto& types) -> int32_t {
    // The bound comes from the table passed in, so radio 3 is valid for Record but gives -1 for
    // Backup, which has three entries.
    return radio >= 0 && radio < int(std::size(types)) ? types[radio] : -1;
  };
  switch (dialog) {
    case ActionDialog::Record:
      return pick(kRecordTypes);
    case ActionDialog::Backup:
      return pick(kBackupTypes);
    case ActionDialog::Install:
      return pick(kInstallTypes);
  }
  return -1;
}

int32_t scopeFor(bool makeDefault) {
  return makeDefault ? vexlink::kConduitScopeDefault : vexlink::kConduitScopeThisOperation;
}

int32_t conduitInfo(int32_t infoType, const void* in, void* out, int32_t* size,
                    const std::function<QString()>& displayName, int32_t defaultSyncType) {
  if (!out) return vexlink::kInfoNoOutBuffer;
  if (!size) return vexlink::kInfoNoSizePointer;
  const bool number = infoType == vexlink::kInfoLibraryVersion || infoType == vexlink::kInfoDefaultSyncType;
  // Comes before the type 0 branch but does not apply to it; an unhandled type skips both and ends
  // at kInfoTypeNotHandled, whatever its size.
  if (number && *size != 4) return vexlink::kInfoSizeNot4;
  if (infoType == vexlink::kInfoDisplayName) {
    if (!in) return vexlink::kInfoNoRecord;
    // Version and size first: only then is the record known to be whole.
    int32_t head[2];
    // Copying the two leading numbers out makes no assumption about the alignment of the caller's
    // pointer.
    std::memcpy(head, in, sizeof head);
    if (head[0] != vexlink::kConduitInfoRequestVersion ||
        head[1] != int32_t(sizeof(vexlink::ConduitInfoRequest)))
      return vexlink::kInfoBadRequest;
    // An empty callback counts as an empty name, and so does a name of which no whole character
    // fits.
    return copyText(displayName ? displayName() : QString(), static_cast<char*>(out), *size)
               ? vexlink::kConduitOk
               : vexlink::kInfoNoName;
  }
  if (!number) return vexlink::kInfoTypeNotHandled;
  const uint32_t value =
      infoType == vexlink::kInfoLibraryVersion ? vexlink::kLibraryVersionCurrent : uint32_t(defaultSyncType);
  std::memcpy(out, &value, sizeof value);
  return vexlink::kConduitOk;
}

int32_t copyConduitName(const QString& name, char* buffer, int32_t size) {
  return copyText(name, buffer, size) ? 0 : -1;
}

int32_t checkConfigRecord(int32_t request, const vexlink::ConduitConfigRecord* record, const int32_t* size) {
  if (!record) return vexlink::kInfoNoRecord;
  if (!size) return vexlink::kCfgNoSizePointer;
  // Checked before the version, so that field is read only once the caller has stated the full
  // record size.
  if (*size != int32_t(sizeof(vexlink::ConduitConfigRecord))) return vexlink::kCfgSizeNot352;
  if (request != 0) return vexlink::kCfgRequestNotZero;
  if (record->version != vexlink::kConduitConfigVersion) return vexlink::kCfgVersionNot1;
  return vexlink::kConduitOk;
}

namespace {

// Runs the dialog on the radio of `current`; OK with a radio chosen stores its type and
// the scope.
int32_t choose(ActionDialog dialog, int32_t current, const QString& name, const ActionDialogRunner& run,
               int32_t* type, int32_t* scope) {
  // For a Backup dialog with current type 3 the dialog opens on radio 1; choosing radio 0 with OK
  // stores type 2. Both outputs are written together at the end, so any -1 leaves them as they
  // were.
  ActionChoice choice;
  choice.radio = radioForSyncType(dialog, current);
  if (!run || !run(dialog, name, choice)) return -1;
  const int32_t chosen = syncTypeForRadio(dialog, choice.radio);
  if (chosen < 0) return -1;
  *type = chosen;
  *scope = scopeFor(choice.makeDefault);
  return vexlink::kConduitOk;
}

}  // namespace

int32_t configure(ActionDialog dialog, vexlink::SyncPreferenceRecord* record, const QString& conduitName,
                  const ActionDialogRunner& run) {
  if (!record) return -1;
  // Cleared before the dialog runs, so after a cancelled dialog the scope reads 0, not a value
  // left from an earlier choice.
  record->scope = 0;
  return choose(dialog, record->syncType, conduitName, run, &record->syncType, &record->scope);
}

int32_t configure(ActionDialog dialog, vexlink::ConduitConfigRecord* record, const QString& conduitName,
                  const ActionDialogRunner& run) {
  if (!record) return -1;
  // Opens on currentPreference but stores into syncType, so the preference itself is not changed.
  // The scope is not cleared first, unlike in the other overload.
  return choose(dialog, record->currentPreference, conduitName, run, &record->syncType, &record->scope);
}

}  // namespace conduitui
