// A tiny language library for the resource tests: French texts for two ids only, and
// the language code that asks for short captions.
extern "C" __attribute__((visibility("default"))) const char* OrvoLangString(unsigned int id) {
  switch (id) {
    case 20129:
      return "Bureau Orvo";
    case 20130:
      return "Seulement en fran\xc3\xa7"
             "ais";
    case 20131:
      return "";
    default:
      return nullptr;
  }
}

extern "C" __attribute__((visibility("default"))) int OrvoLangCode(void) { return 16; }
