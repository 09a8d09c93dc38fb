// zkdemo <output folder> [--web-port <port>] [--https-port <port>] [--allow-ssl on|off]
//        [--server-port <port>]: makes
// <output folder>/Demo.zkbase (the demo database of `make run`) when it is missing, from the
// checked-in structure definition, on-startup and project method texts and web folder; with a web
// port, its web server publishes at start-up on 127.0.0.1 and that port (HTTPS on the HTTPS port
// unless "allow_ssl" is off); with a server port, a run with
// "-s" serves it to client processes on that port over TLS. Prints the package's path. Exit 0 on
// success or when the package exists, 1 with a message otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/database/DemoDatabase.h"
#include "app/startup/VZkApplication.h"
#include "platform/mosa/app/VProcess.h"
#include "tools/testsupport/ProgramPaths.h"

int main(int argc, char** argv) {
  int32_t webPort = 0, serverPort = 0, httpsPort = 0;
  int allowSSL = -1;
  bool usage = argc < 2 || argv[1][0] == '\0' || argc % 2 != 0;
  for (int i = 2; !usage && i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--allow-ssl") == 0) {
      const bool on = std::strcmp(argv[i + 1], "on") == 0, off = std::strcmp(argv[i + 1], "off") == 0;
      usage = allowSSL != -1 || !(on || off);
      allowSSL = on ? 1 : 0;
      continue;
    }
    char* end = nullptr;
    const long port = std::strtol(argv[i + 1], &end, 10);
    const bool valid = end != argv[i + 1] && *end == '\0' && port >= 1 && port <= 65535;
    if (valid && std::strcmp(argv[i], "--web-port") == 0 && webPort == 0)
      webPort = int32_t(port);
    else if (valid && std::strcmp(argv[i], "--https-port") == 0 && httpsPort == 0)
      httpsPort = int32_t(port);
    else if (valid && std::strcmp(argv[i], "--server-port") == 0 && serverPort == 0)
      serverPort = int32_t(port);
    else
      usage = true;
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: zkdemo <output folder> [--web-port <port>] [--https-port <port>] [--allow-ssl on|off] "
                 "[--server-port <port>]\n");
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
      DemoDatabaseSources demo;
      demo.definitionFile = sources + "/StructureDefinition.xml";
      demo.onStartupMethod = sources + "/OnStartup.txt";
      demo.webFolder = sources + "/WebFolder";
      demo.webPort = webPort;
      demo.httpsPort = httpsPort;
      demo.allowSSL = allowSSL != 0;
      demo.serverPort = serverPort;
      // Hello answers the web ("hello.shtml"); Total is not given to the web; compiler_web makes
      // vCount a long integer before a form sets it ("form.shtml" shows it).
      demo.projectMethods = {{"Hello", sources + "/Hello.txt", true},
                             {"Total", sources + "/Total.txt", false},
                             {"compiler_web", sources + "/compiler_web.txt", false}};
      demo.onWebAuthenticationMethod = sources + "/OnWebAuthentication.txt";
      // One customer with a PNG photo (the web sends it as it is stored).
      demo.pictureRecords = {{"Customers", "Photo", sources + "/Photo.png", "ID", 1}};
      ok = MakeDemoDatabase(argv[1], demo, &package, nullptr, &error);
    }
  }
  if (!ok) {
    std::fprintf(stderr, "zkdemo: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", package.c_str());
  return 0;
}
