// zkapp: the program's entry point.
#include "app/startup/CommandLine.h"

int main(int argc, char** argv) { return ZkMain(argc, argv); }
