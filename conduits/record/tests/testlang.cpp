// A stand-in for a conduit's language library: the conduit's display name translated.
// CONDUIT_ID and CONDUIT_TEXT are given by the build.
extern "C" __attribute__((visibility("default"))) const char* OrvoLangString(unsigned int id) {
  return id == CONDUIT_ID ? CONDUIT_TEXT : nullptr;
}
