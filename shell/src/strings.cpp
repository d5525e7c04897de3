/*
 * Serves the shell's texts by id and switches their language. ShellResources builds one module on
 * first use, and lookups, formatting and the language calls go through it. CmnLoadLanguageDll is
 * given the address of g_languageCode, which is 0 at the start and which ShellLanguageCode
 * reports.
 */
#include "shell/strings.h"

#include <vector>

#include "deskcore/keywords.h"
#include "orvocmn/orvocmn.h"
#include "platform/resources.h"
#include "stringtable.h"

namespace shell {
namespace {

int g_languageCode = 0;

// The program's table with the shared settings vocabulary, which every program that
// reads the settings carries.
std::vector<platform::StringEntry> fullTable() {
  std::vector<platform::StringEntry> table(kStringTable, kStringTable + kStringTableSize);
  const KeyWordEntry* words = KeyWordStrings();
  for (int i = 0; i < kKeyWordCount; ++i) table.push_back({words[i].id, words[i].text});
  return table;
}

}  // namespace

platform::ResourceModule& ShellResources() {
  // The module is handed a bare pointer into the vector, so the table must come first: statics are
  // destroyed in reverse order, and the table outlives the module.
  static const std::vector<platform::StringEntry> table = fullTable();
  static platform::ResourceModule module(QStringLiteral("shell"), table.data(), table.size());
  return module;
}

QString ShellString(uint32_t id) { return ShellResources().loadString(id); }

QString ShellFormat(uint32_t id, const QStringList& args) {
  return platform::FormatString(ShellString(id), args);
}

void LoadShellLanguage() { CmnLoadLanguageDll("shelllang.DLL", &ShellResources(), &g_languageCode); }

bool FreeShellLanguage() { return CmnFreeLanguageDll(&ShellResources(), &ShellResources()) != 0; }

int ShellLanguageCode() { return g_languageCode; }

}  // namespace shell
