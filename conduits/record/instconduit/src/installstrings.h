#pragma once
// The install conduit's texts: the record conduits' log texts, with its language library
// "instconduitlang" looked up first.
namespace platform {
class ResourceModule;
}

namespace instconduit {

inline constexpr char kLanguageLibrary[] = "instconduitlang.DLL";

platform::ResourceModule& installResources();

}  // namespace instconduit
