// A stand-in language library for the calendar's plug-in tests: a few texts of its own,
// the others left to the module's table.
#include <cstring>

extern "C" __attribute__((visibility("default"))) const char* OrvoLangString(unsigned int id) {
  switch (id) {
    case 6502:
      return "Zizu Vore (Test)";
    case 6505:
      return "&Woche";
    default:
      return nullptr;
  }
}
