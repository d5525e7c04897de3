#pragma once
// The few settings of the registration service that are not compiled in
// (Software\QuillonTech\Enrolmaster\Service in the settings store): the hosts an upload
// may go to (the X.25 logon's secrets under the same key are x25.h's). The redirect the
// service answers names the upload's host; only a host of this list receives the record.
#include <QByteArrayView>
#include <QStringList>

#include "regwizard/submitcore/regwizard_submitcore_export.h"

namespace regwizard::submit::serviceSettings {

inline constexpr char kKey[] = "Software\\QuillonTech\\Enrolmaster\\Service";
inline constexpr char kUploadHosts[] = "UploadHosts";  // host names, separated by blanks or commas
inline constexpr char kDefaultUploadHosts[] = "ftp.enrolmaster.example";

// The hosts of "UploadHosts" (the default when the value is absent), in lower case.
REGWIZARD_SUBMITCORE_EXPORT QStringList uploadHosts();
// True when the host (a name or address, with or without ":port") is in the list; case
// is ignored.
REGWIZARD_SUBMITCORE_EXPORT bool isUploadHostAllowed(QByteArrayView host, const QStringList& allowed);

}  // namespace regwizard::submit::serviceSettings
