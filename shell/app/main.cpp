// orvo: the Orvo Desktop program.
#include "shell/desktopapp.h"

int main(int argc, char** argv) { return shell::runDesktop(argc, argv); }
