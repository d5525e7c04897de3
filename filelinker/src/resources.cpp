// filelinker's resources: its texts, with its language library looked up first.
#include "platform/resources.h"
#include "filelinker/filelinker.h"
#include "orvocmn/orvocmn.h"

namespace {

// The link wizard's texts join this table; the store itself shows nothing.
struct Resources {
  platform::ResourceModule module{QStringLiteral("filelinker"), nullptr, 0};
  Resources() {
    // The language code it gives is not used here.
    CmnLoadLanguageDll("filelinkerlang.DLL", &module, nullptr);
  }
};

}  // namespace

extern "C" void* InitFLnk5DLL(void) {
  // Made at first use, after the platform's list of modules (which it joins), so that it
  // also goes first when the program ends.
  static Resources resources;
  return &resources.module;
}
