// zkdemo <output folder> [--web-port <port>]: makes <output folder>/Demo.zkbase (the demo database
// of `make run`) when it is missing, from the checked-in structure definition, on-startup method
// text and web folder; with a port, its web server publishes at start-up on 127.0.0.1 and that
// port. Prints the package's path. Exit 0 on success or when the package exists, 1 with a message
// otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/database/DemoDatabase.h"
#include "app/startup/VZkApplication.h"
#include "platform/mosa/app/VProcess.h"
#include "tools/testsupport/ProgramPaths.h"

int main(int argc, char** argv) {
  int32_t webPort = 0;
  if (argc == 4 && std::strcmp(argv[2], "--web-port") == 0) {
    char* end = nullptr;
    const long port = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || port < 1 || port > 65535) argc = 0;
    webPort = int32_t(port);
  }
  if ((argc != 2 && argc != 4) || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: zkdemo <output folder> [--web-port <port>]\n");
    return 1;
  }
  // The program's package in the build tree gives the language tables and resources.
  mosa::VProcess::SetExecutablePath(ZK_APP_EXECUTABLE);
  std::string package, error;
  bool ok = false;
  {
    VZkApplication application;
    if (!application.Init(5)) {
      error = std::string("the program's resources cannot be loaded from ") + ZK_APP_EXECUTABLE;
    } else {
      const std::string sources = ZK_DEMO_SOURCES;
      ok = MakeDemoDatabase(argv[1], {sources + "/StructureDefinition.xml", sources + "/OnStartup.txt",
                             sources + "/WebFolder", webPort},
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
