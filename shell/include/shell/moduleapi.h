#pragma once
// The module plug-in interface: the seven exports of an application module library,
// looked up by name with platform::Library at every call. A module's bitmaps are Qt
// resources ":/<name>/bitmaps/<id>.png", <name> its library's base name
// (libcalbook.so -> calbook).
//
//   InitDLL               builds the module's template with one document and one view
//                         (a child of the main frame carrying the view id); 1 on
//                         success, 0 with the template left null on failure
//   TermDLL               called before the library is freed
//   LoadDllText           which 0: the short name; 1: the launcher and menu text
//   LoadDllBitmap         which 0: the module's bitmap
//   GetDllBitmapResource  which 0: the bitmap's resource id; -1 for none
//   LoadPropertyPage      which 0: a new page for the Options sheet (the caller owns it)
//   GetDllPriority        0 to 2; modules are visited by ascending priority
#include <cstdint>

class QPixmap;
class QString;

namespace platform {
class DocTemplate;
class FrameWindow;
class PropertyPage;
}  // namespace platform

// A module library marks its exports with this.
#define ORVO_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace shell {

inline constexpr char kInitDLLExport[] = "InitDLL";
inline constexpr char kTermDLLExport[] = "TermDLL";
inline constexpr char kLoadDllTextExport[] = "LoadDllText";
inline constexpr char kLoadDllBitmapExport[] = "LoadDllBitmap";
inline constexpr char kGetDllBitmapResourceExport[] = "GetDllBitmapResource";
inline constexpr char kLoadPropertyPageExport[] = "LoadPropertyPage";
inline constexpr char kGetDllPriorityExport[] = "GetDllPriority";

// Priority of a module without the export, and the highest one.
inline constexpr unsigned kDefaultModulePriority = 2;

}  // namespace shell

extern "C" {
typedef int (*InitDLLFn)(platform::DocTemplate** docTemplate, platform::FrameWindow* mainFrame,
                         uint32_t viewId);
typedef void (*TermDLLFn)(void);
typedef int (*LoadDllTextFn)(int which, QString* text);
typedef int (*LoadDllBitmapFn)(int which, QPixmap* bitmap);
typedef int (*GetDllBitmapResourceFn)(int which);
typedef int (*LoadPropertyPageFn)(int which, platform::PropertyPage** page);
typedef unsigned (*GetDllPriorityFn)(void);
}
