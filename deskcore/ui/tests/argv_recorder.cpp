// A stand-in program for the drag-target tests: writes its arguments, one per line, to
// argv.txt beside itself, so that a test sees exactly what it was started with.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::string self = argv[0];
  const std::string folder = self.substr(0, self.find_last_of('/') + 1);
  std::ofstream out(folder + "argv.txt.part");
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  out.close();
  // Appears whole, at once.
  return std::rename((folder + "argv.txt.part").c_str(), (folder + "argv.txt").c_str()) == 0 ? 0 : 1;
}
