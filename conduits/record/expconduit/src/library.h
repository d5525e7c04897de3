#pragma once
// The expense conduit library's own state: its texts (the log texts, its language
// library "expconduitlang" looked up first, loaded per call) and the help file named by
// the conduit registry.
#include <QString>

namespace platform {
class ResourceModule;
}

namespace expconduit {

inline constexpr char kLanguageLibrary[] = "expconduitlang.DLL";

platform::ResourceModule& expenseResources();

// The help file for the registry's help text: the text up to its last "." and ".hlp";
// empty for an empty text.
QString helpFileFor(const QString& registryText);
// Asks the conduit registry for its help location (once more with the size it asks for
// when 256 bytes are too few); the help file for it, or empty.
QString readHelpFile();

}  // namespace expconduit
