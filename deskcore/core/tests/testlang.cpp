// A stand-in for deskcore's language library (libdeskcorelang.so): German texts for one
// id of the core's table and two of the user interface's, and nothing for the others.
extern "C" __attribute__((visibility("default"))) const char* OrvoLangString(unsigned int id) {
  switch (id) {
    case 448:  // the core's "Page "
      return "Seite ";
    case 339:  // the user interface's "Cut"
      return "Ausschneiden";
    case 29002:  // the day picker's "&Today"
      return "&Heute";
    default:
      return nullptr;
  }
}
