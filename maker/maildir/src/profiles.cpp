/*
 * Keeps mail profiles in the settings store, one subkey per profile under a common key, with the
 * default profile's name held outside them. Reading and writing build the subkey the same way and
 * refuse the same names, so what one writes the other finds.
 */
#include "maildir/profiles.h"

#include "platform/paths.h"
#include "platform/settings.h"

namespace maildir {

std::optional<MailProfile> findProfile(const platform::SettingsStore& settings, const QString& profile) {
  QString name = profile;
  if (name.isEmpty()) name = settings.readString(QLatin1String(kMailKey), QStringLiteral("DefaultProfile"));
  // A backslash separates key levels, so a name holding one would lead to a different key.
  if (name.isEmpty() || name.contains(QLatin1Char('\\'))) return std::nullopt;
  const QString key = QLatin1String(kProfilesKey) + QLatin1Char('\\') + name;
  if (!settings.keyExists(key)) return std::nullopt;
  MailProfile p;
  p.name = name;
  p.maildir = settings.readString(key, QStringLiteral("Maildir"));
  p.ownerAddress = settings.readString(key, QStringLiteral("Address"));
  p.ownerName = settings.readString(key, QStringLiteral("Name"));
  return p;
}

bool writeProfile(platform::SettingsStore& settings, const MailProfile& profile, bool makeDefault) {
  if (profile.name.isEmpty() || profile.name.contains(QLatin1Char('\\'))) return false;
  const QString key = QLatin1String(kProfilesKey) + QLatin1Char('\\') + profile.name;
  return settings.edit([&](platform::SettingsEditor& e) {
    e.writeString(key, QStringLiteral("Maildir"), profile.maildir);
    e.writeString(key, QStringLiteral("Address"), profile.ownerAddress);
    e.writeString(key, QStringLiteral("Name"), profile.ownerName);
    // Part of the same edit as the profile itself; without makeDefault the earlier default stays.
    if (makeDefault) e.writeString(QLatin1String(kMailKey), QStringLiteral("DefaultProfile"), profile.name);
  });
}

QString defaultMailRoot() { return platform::dataHome() + QStringLiteral("/Mail"); }

}  // namespace maildir
