// A language library for the tests: two translated texts and a language code.
extern "C" __attribute__((visibility("default"))) const char* OrvoLangString(unsigned int id) {
  switch (id) {
    case 101:
      return "Bienvenuto";
    default:
      return nullptr;
  }
}
extern "C" __attribute__((visibility("default"))) int OrvoLangCode(void) { return 16; }
