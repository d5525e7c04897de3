// A stand-in for transfermod's language library (libtransferlang.so): one translated text.
extern "C" __attribute__((visibility("default"))) const char* OrvoLangString(unsigned int id) {
  return id == 4011 ? "Exportación completa." : nullptr;
}
