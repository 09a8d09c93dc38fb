// zkpluginbundle FOLDER NAME ID EXECUTABLE PACKAGE-TYPE [COMMAND ...]
// Writes FOLDER/NAME.bundle with the executable as its code and the commands as its list.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugins/host/PluginBundleWriter.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: zkpluginbundle FOLDER NAME ID EXECUTABLE PACKAGE-TYPE [COMMAND ...]\n");
    return 2;
  }
  PluginBundleSpec spec;
  spec.folder = argv[1];
  spec.name = argv[2];
  spec.id = int16_t(std::atoi(argv[3]));
  spec.executable = argv[4];
  spec.packageType = argv[5];
  for (int i = 6; i < argc; ++i) spec.commands.push_back(argv[i]);
  std::string error;
  if (WritePluginBundle(spec, &error).empty()) {
    std::fprintf(stderr, "zkpluginbundle: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
