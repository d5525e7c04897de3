/*
 * Loads and saves the desktop options in two halves: the password flag in a per-user archive file,
 * the rest in the shared settings store. SetUser chooses the file, so it has to run before the
 * per-user half is loaded or saved. When that file is refused, unreadable or damaged, loading
 * turns the password on instead of falling back to the defaults. Both halves report through the
 * same m_lastError, so a later failure replaces an earlier message unless it is kept aside.
 */
#include "deskcore/options.h"

#include <QByteArray>
#include <QFileInfo>
#include <vector>

#include "deskcore/keywords.h"
#include "deskcore/logging.h"
#include "deskcore/usermgr.h"
#include "orvocmn/orvocmn.h"
#include "orvocmn/support.h"
#include "platform/archive.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

// The calendar's section name is written in the code, not taken from the key words.
constexpr char kCalbook[] = "Calbook";
constexpr uint32_t kTextBufferSize = 261;

// Returns a temporary, so a constData() pointer taken from it lasts only to the end of the full
// expression. Keep the call inside the argument list, as below.
QByteArray word(uint32_t id) { return KeyWord(id).toUtf8(); }

int readInt(uint32_t section, uint32_t key, int def) {
  // Starting from the default gives a defined result even if the call leaves value alone; its
  // return code is not looked at.
  int32_t value = def;
  CmnReadSettingInt(word(section).constData(), word(key).constData(), &value, def);
  return value;
}

int readCalbookInt(uint32_t key, int def) {
  int32_t value = def;
  CmnReadSettingInt(kCalbook, word(key).constData(), &value, def);
  return value;
}

QString readString(const char* section, const char* key, const char* def) {
  std::vector<char> buffer(kTextBufferSize);
  uint32_t size = kTextBufferSize;
  int result = CmnReadSettingString(section, key, buffer.data(), &size, def);
  // A longer text (a deep folder path) is read whole rather than lost.
  if (result == kCmnTooSmall) {
    // The first call has left the needed size in size; the second try uses a buffer of that
    // length.
    buffer.resize(size);
    result = CmnReadSettingString(section, key, buffer.data(), &size, def);
  }
  // After kCmnStoreFailed the buffer is still used; it starts out zeroed, so if nothing was
  // written the text is empty. Other failures give the default.
  if (result != kCmnOk && result != kCmnStoreFailed) return QString::fromUtf8(def);
  return QString::fromUtf8(buffer.data());
}

QString readString(uint32_t section, uint32_t key, const char* def) {
  return readString(word(section).constData(), word(key).constData(), def);
}

QString sectionOf(uint32_t section) { return orvocmn::sectionKey(KeyWord(section)); }

// The desktop root: Core\Path, or the suite's data folder when that is empty.
QString desktopRoot() {
  const QString path = readString("Core", "Path", "");
  return path.isEmpty() ? platform::dataHome() : path;
}

}  // namespace

CDesktopOptions::CDesktopOptions() = default;

CDesktopOptions::CDesktopOptions(const CUser* user) {
  SetUser(user);
  LoadOptions();
}

// Without a user, the file is the xtrauser.dat directly in the desktop root.
void CDesktopOptions::SetUser(const CUser* user) {
  m_lastError.clear();
  QString folder = desktopRoot();
  if (user) {
    // The folder name comes from users.dat: it must not lead out of the root.
    folder = CUserMgr::SafeUserFolderPath(folder, user->GetDirectory());
    // An empty path means the folder was refused. The flag is needed besides clearing the path,
    // because LoadPerUserOptions takes an empty path alone for a file that does not exist yet and
    // sets the defaults.
    if (folder.isEmpty()) {
      m_strUserFile.clear();
      m_bUnsafeFolder = true;
      m_lastError = QStringLiteral(
                        "The folder name \"%1\" of the user %2 does not name a folder inside %3; "
                        "its xtrauser.dat is not used.")
                        .arg(user->GetDirectory(), user->GetName(), desktopRoot());
      qCWarning(deskcore::lcDeskcore, "%s", qPrintable(m_lastError));
      return;
    }
  }
  m_bUnsafeFolder = false;
  if (!folder.endsWith('/')) folder += '/';
  m_strUserFile = folder + QStringLiteral("xtrauser.dat");
}

void CDesktopOptions::LoadOptions() {
  LoadPerUserOptions();
  LoadAppWideOptions();
}

bool CDesktopOptions::SaveOptions() {
  const bool userSaved = SavePerUserOptions();
  // Copied now, because a failure in SaveAppWideOptions overwrites m_lastError. The two texts are
  // joined only when both halves fail; otherwise the member already holds the one that matters.
  const QString userError = m_lastError;
  // The settings are written even when the per-user file failed; both faults are told.
  const bool settingsSaved = SaveAppWideOptions();
  if (!userSaved && !settingsSaved && !userError.isEmpty()) m_lastError = userError + u'\n' + m_lastError;
  return userSaved && settingsSaved;
}

void CDesktopOptions::LoadPerUserOptions() {
  // Returns before m_lastError is cleared, so the message from SetUser stays readable.
  if (m_bUnsafeFolder) {
    // No file may be read for this user: ask for the password rather than skip it.
    m_bPasswordRequired = 1;
    return;
  }
  m_lastError.clear();
  const QFileInfo info(m_strUserFile);
  // exists() follows links and is false for a link whose target is gone. The isSymLink() test
  // makes such a link count as a present file, so the read fails and the password is required,
  // where a truly absent file gives the defaults.
  if (m_strUserFile.isEmpty() || (!info.exists() && !info.isSymLink())) {
    SetDefaultUserOptions();
    return;
  }
  QByteArray bytes;
  QString error;
  if (platform::readWholeFile(m_strUserFile, &bytes, &error)) {
    platform::ArchiveReader ar(bytes);
    if (Serialize(ar)) return;
    error = QStringLiteral("%1 is damaged: %2").arg(m_strUserFile, ar.errorString());
  }
  // The file is there but says nothing usable: ask for the password rather than drop it.
  m_bPasswordRequired = 1;
  m_lastError = error;
  qCWarning(deskcore::lcDeskcore, "%s", qPrintable(error));
}

bool CDesktopOptions::SavePerUserOptions() {
  // The path is empty after SetUser refused the folder; m_lastError then still tells why.
  if (m_strUserFile.isEmpty()) return false;
  platform::ArchiveWriter ar;
  Serialize(ar);
  QString error;
  if (!platform::writeFileAtomically(m_strUserFile, ar.data(), &error)) {
    m_lastError = error;
    return false;
  }
  return true;
}

void CDesktopOptions::LoadAppWideOptions() {
  m_bAutoArchive = readInt(IDS_KW_PREFERENCES, IDS_KW_ARCHIVE, 1);
  m_bConfirmDelete = readInt(IDS_KW_PREFERENCES, IDS_KW_CONFIRMDELETE, 1);
  m_strStartupApp = readString(IDS_KW_PREFERENCES, IDS_KW_STARTUP, "");
  m_bShowPrivate = readInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1);
  m_strDataDir = readString(IDS_KW_CORE, IDS_KW_PATH, "");
  // The fallback is kept in the member, so the next SaveAppWideOptions writes the data folder out
  // as an explicit path.
  if (m_strDataDir.isEmpty()) m_strDataDir = platform::dataHome();
  m_bAlarmOn = readCalbookInt(IDS_KW_ALARMON, 0);
  m_nWorkDayBegins = readCalbookInt(IDS_KW_WORKDAYBEGINS, 8);
  m_nWorkWeekBegins = readCalbookInt(IDS_KW_WORKWEEKBEGINS, 0);
  m_nAlarmAdvance = readCalbookInt(IDS_KW_ALARMTIME, 5);
  m_nAlarmAdvUnit = readCalbookInt(IDS_KW_ALARMUNIT, 0);
}

bool CDesktopOptions::SaveAppWideOptions() {
  const QString preferences = sectionOf(IDS_KW_PREFERENCES);
  const QString calbook = orvocmn::sectionKey(QLatin1String(kCalbook));
  // One batch: other programs see the old options or the new ones, never a mix.
  platform::SettingsStore& store = orvocmn::store();
  const bool saved = store.edit([&](platform::SettingsEditor& e) {
    e.writeInt(preferences, KeyWord(IDS_KW_ARCHIVE), m_bAutoArchive);
    e.writeInt(preferences, KeyWord(IDS_KW_CONFIRMDELETE), m_bConfirmDelete);
    e.writeString(preferences, KeyWord(IDS_KW_STARTUP), m_strStartupApp);
    e.writeInt(preferences, KeyWord(IDS_KW_PRIVATE), m_bShowPrivate);
    // Changing the data folder does not move m_strUserFile, which is worked out only in SetUser.
    e.writeString(sectionOf(IDS_KW_CORE), KeyWord(IDS_KW_PATH), m_strDataDir);
    e.writeInt(calbook, KeyWord(IDS_KW_WORKDAYBEGINS), m_nWorkDayBegins);
    e.writeInt(calbook, KeyWord(IDS_KW_WORKWEEKBEGINS), m_nWorkWeekBegins);
    e.writeInt(calbook, KeyWord(IDS_KW_ALARMON), m_bAlarmOn);
    e.writeInt(calbook, KeyWord(IDS_KW_ALARMTIME), m_nAlarmAdvance);
    e.writeInt(calbook, KeyWord(IDS_KW_ALARMUNIT), m_nAlarmAdvUnit);
  });
  if (!saved) m_lastError = store.errorString();
  return saved;
}

// Writes a string and then a 32-bit number. The reading overload takes them in the same order, so
// a change here must be matched there.
void CDesktopOptions::Serialize(platform::ArchiveWriter& ar) const {
  ar.writeString("1");
  ar.writeU32(static_cast<uint32_t>(m_bPasswordRequired));
}

bool CDesktopOptions::Serialize(platform::ArchiveReader& ar) {
  // The string is read to move past it and its content is not compared.
  ar.readString();
  const uint32_t flag = ar.readU32();
  // One test covers both reads. The member is set only after it, so a damaged archive leaves the
  // flag for LoadPerUserOptions to decide.
  if (!ar.ok()) return false;
  m_bPasswordRequired = static_cast<int>(flag);
  return true;
}
