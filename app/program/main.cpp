// zkapp: the program's entry point.
#include "app/selftests/SelfTestFrame.h"
#include "app/startup/CommandLine.h"

int main(int argc, char** argv) {
  InstallSelfTests();
  return ZkMain(argc, argv);
}
