// Program entry, command line and usage text.
#include "app/startup/CommandLine.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/services/ClientServerHost.h"
#include "app/startup/RunLoop.h"
#include "app/startup/SignalRequests.h"
#include "app/startup/StartupDatabase.h"
#include "app/startup/VZkApplication.h"

int gArgc = 0;
char** gArgv = nullptr;

const char* const kUsageText =
    "-- Zk Developer --\n"
    "usage: %s [-h] [-u username] [-g groupname] [-d data_path] structure_path [-s]\n"
    "\tif username is specified, it will be used to setuid after initialization\n"
    "\tif groupname is specified, it will be used to setgid after initialization\n"
    "prefered way to quit from the command line: kill -s INT process_id\n"
    "\tif -s parameter is specified, Ve Vodode will start as service\n"
    "\t";

namespace {

char* CopyText(const char* text) { return text != nullptr ? strdup(text) : nullptr; }

int32_t LookUpUser(const char* name) {
  setpwent();
  const struct passwd* entry = getpwnam(name);
  const int32_t id = entry != nullptr ? int32_t(entry->pw_uid) : -1;
  endpwent();
  return id;
}

int32_t LookUpGroup(const char* name) {
  setgrent();
  const struct group* entry = getgrnam(name);
  const int32_t id = entry != nullptr && entry->gr_gid != 0 ? int32_t(entry->gr_gid) : -1;
  endgrent();
  return id;
}

}  // namespace

kzCmdLine::kzCmdLine() { Parse(gArgc, gArgv); }

kzCmdLine::kzCmdLine(int argc, char** argv) { Parse(argc, argv); }

kzCmdLine::~kzCmdLine() {
  free(fProgramPath);
  free(fStructurePath);
  free(fDataPath);
  free(fConnectAddress);
  free(fClientUser);
}

void kzCmdLine::Parse(int argc, char** argv) {
  if (argv == nullptr || argc <= 0) return;
  fProgramPath = CopyText(argv[0] != nullptr ? argv[0] : "");
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (word == nullptr) break;
    const bool hasValue = i + 1 < argc && argv[i + 1] != nullptr;
    if (strcmp(word, "-u") == 0 && fUserID == -1) {
      if (hasValue) fUserID = LookUpUser(argv[++i]);
      continue;
    }
    if (strcmp(word, "-g") == 0 && fGroupID == -1) {
      if (hasValue) fGroupID = LookUpGroup(argv[++i]);
      continue;
    }
    if (strcmp(word, "-d") == 0 && fDataPath == nullptr) {
      if (hasValue) fDataPath = CopyText(argv[++i]);
      continue;
    }
    if (strcmp(word, "-s") == 0) {
      fServe = 1;
      continue;
    }
    if (strcmp(word, "--connect") == 0 && fConnectAddress == nullptr) {
      if (hasValue) fConnectAddress = CopyText(argv[++i]);
      continue;
    }
    if (strcmp(word, "--user") == 0 && fClientUser == nullptr) {
      if (hasValue) fClientUser = CopyText(argv[++i]);
      continue;
    }
    if (strcmp(word, "-h") == 0) {
      fHelp = 1;
      continue;
    }
    if (word[0] != '-' && fStructurePath == nullptr) fStructurePath = CopyText(word);
  }
}

bool ResolveCommandLinePath(const char* path, mosa::VFilePath& outPath) {
  if (path == nullptr) return false;
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return false;
  outPath = mosa::VFilePath(resolved);
  free(resolved);
  return !outPath.IsEmpty();
}

void PrintUsage(const char* argument0, FILE* out) {
  if (argument0 == nullptr || argument0[0] == 0) return;
  const char* slash = strrchr(argument0, '/');
  const char* name = slash != nullptr ? slash + 1 : argument0;
  fprintf(out, kUsageText, name);
  fflush(out);
}

bool DropPrivileges(int32_t user, int32_t group) {
  if (geteuid() != 0 || (user == -1 && group == -1)) return true;
  if (group != -1) {
    const gid_t gid = gid_t(group);
    if (setgroups(1, &gid) != 0 || setgid(gid) != 0) return false;
  } else if (user != -1) {
    const struct passwd* entry = getpwuid(uid_t(user));
    const gid_t gid = entry != nullptr ? entry->pw_gid : getgid();
    if (setgroups(1, &gid) != 0 || setgid(gid) != 0) return false;
  }
  if (user != -1 && setuid(uid_t(user)) != 0) return false;
  // A process that could win root back has not dropped it.
  if (user != -1 && user != 0 && setuid(0) == 0) return false;
  return true;
}

bool RunApplication() {
  VZkApplication application;
  if (!application.Init(5)) return false;
  {
    kzCmdLine line;
    if (!DropPrivileges(line.GetUserID(), line.GetGroupID())) {
      fprintf(stderr, "zkapp: cannot take on the user or group given on the command line\n");
      return false;
    }
    SetClientServerRequested(line.GetServe());
  }
  application.Run();
  // A database the quit sequence kept (a failed quit) goes before the application does.
  if (auto* host = dynamic_cast<VStartupRunHost*>(&GetRunCycleHost())) host->ReleaseDatabase();
  return true;
}

int ZkMain(int argc, char** argv) {
  gArgc = argc;
  gArgv = argv;
  InstallSignalHandlers();
  bool help = false;
  {
    kzCmdLine line;
    help = line.GetHelp();
    if (help) PrintUsage(argc > 0 && argv != nullptr ? argv[0] : nullptr, stdout);
  }
  // The database side of the run's cycles, which keeps the database's log for the last milestone.
  // A host installed already (tests) is kept.
  VStartupRunHost host;
  const bool own = GetInstalledRunCycleHost() == nullptr;
  if (own) SetRunCycleHost(&host);
  bool ok = help || RunApplication();
  // The database named for the run did not open.
  if (ok && !help)
    if (auto* run = dynamic_cast<VStartupRunHost*>(&GetRunCycleHost()); run != nullptr && run->HasOpenFailed()) ok = false;
  RemoveSignalHandlers();
  if (!help) GetRunCycleHost().LogMilestone(ok ? "exit 0" : "exit 1");
  if (own) SetRunCycleHost(nullptr);
  return ok ? 0 : 1;
}
