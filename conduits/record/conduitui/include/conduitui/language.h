#pragma once
// A conduit's language library, held for the life of the object: loaded into the
// conduit's resource module through orvocmn (so that its texts come before the module's
// own English ones) and let go again. Without one the module keeps its own texts.
namespace platform {
class ResourceModule;
}

namespace conduitui {

class LanguageLibrary {
 public:
  // `fileName` as the deliverable knows it ("expconduitlang.DLL").
  LanguageLibrary(const char* fileName, platform::ResourceModule& module);
  ~LanguageLibrary();
  LanguageLibrary(const LanguageLibrary&) = delete;
  LanguageLibrary& operator=(const LanguageLibrary&) = delete;

 private:
  platform::ResourceModule& module_;
  void* handle_;
};

}  // namespace conduitui
