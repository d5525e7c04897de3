// The wizard library's one export, which SubConfigOptions of libfilelinker.so calls.
#include <QString>

#include "filelinker/filelinker.h"
#include "platform/resources.h"
#include "wizardsheet.h"

extern "C" __attribute__((visibility("default"))) int FLnkRunWizard(const char* userName) {
  platform::ResourceScope texts(static_cast<platform::ResourceModule*>(InitFLnk5DLL()));
  return filelinker::wizard::RunWizard(QString::fromUtf8(userName ? userName : ""));
}
