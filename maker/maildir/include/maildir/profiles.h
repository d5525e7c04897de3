#pragma once
// Where a mail profile keeps its store: Software\Orvo Mail\Profiles\<profile> with the
// values "Maildir" (the store's folder), "Address" and "Name" (the owner); Software\Orvo
// Mail "DefaultProfile" names the profile taken when none is given.
#include <QString>
#include <optional>

namespace platform {
class SettingsStore;
}

namespace maildir {

inline constexpr char kMailKey[] = "Software\\Orvo Mail";
inline constexpr char kProfilesKey[] = "Software\\Orvo Mail\\Profiles";

struct MailProfile {
  QString name;
  QString maildir;
  QString ownerAddress;
  QString ownerName;
};

// The profile of that name (the default profile for an empty name); none when it is not
// set up. A profile name holding "\" names no profile.
std::optional<MailProfile> findProfile(const platform::SettingsStore& settings, const QString& profile);
// Writes a profile's values in one batch; makes it the default when asked.
bool writeProfile(platform::SettingsStore& settings, const MailProfile& profile, bool makeDefault);

// The store written to when no profile is set up: $ORVO_DATA_HOME/Mail.
QString defaultMailRoot();

}  // namespace maildir
