// zkdemo <output folder>: makes <output folder>/Demo.zkbase (the demo database of `make run`) when
// it is missing, from the checked-in structure definition and on-startup method text; prints the
// package's path. Exit 0 on success or when the package exists, 1 with a message otherwise.
#include <cstdio>

#include "app/database/DemoDatabase.h"
#include "app/startup/VZkApplication.h"
#include "platform/mosa/app/VProcess.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: zkdemo <output folder>\n");
    return 1;
  }
  // The program's package in the build tree gives the language tables and resources.
  mosa::VProcess::SetExecutablePath(ZK_APP_EXECUTABLE);
  std::string package, error;
  bool ok = false;
  {
    VZkApplication application;
    if (!application.Init(5)) {
      error = "the program's resources cannot be loaded from " ZK_APP_EXECUTABLE;
    } else {
      ok = MakeDemoDatabase(argv[1], {ZK_DEMO_SOURCES "/StructureDefinition.xml", ZK_DEMO_SOURCES "/OnStartup.txt"},
                            &package, nullptr, &error);
    }
  }
  if (!ok) {
    std::fprintf(stderr, "zkdemo: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", package.c_str());
  return 0;
}
