// The program's entry and its Unix command line: the kept argument vector, the parser, the
// usage text, and the path resolution of the database choice.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"

// The argument count and vector as main received them (never copied, never freed).
extern int gArgc;
extern char** gArgv;

// The usage text; "%s" is the program's name.
extern const char* const kUsageText;

class kzCmdLine : public mosa::VObject {
public:
  // Parses the kept vector. An option ("-u", "-g", "-d") with no word after it is ignored.
  kzCmdLine();
  // Parses the given vector (tests, and the kept one above).
  kzCmdLine(int argc, char** argv);
  ~kzCmdLine() override;
  kzCmdLine(const kzCmdLine&) = delete;
  kzCmdLine& operator=(const kzCmdLine&) = delete;

  const char* GetProgramPath() const { return fProgramPath; }
  // Zero-terminated, or null when the line names none.
  const char* GetStructurePath() const { return fStructurePath; }
  const char* GetDataPath() const { return fDataPath; }
  int32_t GetUserID() const { return fUserID; }
  int32_t GetGroupID() const { return fGroupID; }
  bool GetHelp() const { return fHelp != 0; }
  // "-s": the database is served to client processes.
  bool GetServe() const { return fServe != 0; }
  // "--connect <address>": a client run checks its connection to that server; "--user <name>"
  // names the user it logs in as (the password is the first line of standard input).
  const char* GetConnectAddress() const { return fConnectAddress; }
  const char* GetClientUser() const { return fClientUser; }

private:
  void Parse(int argc, char** argv);

  char* fProgramPath = nullptr;
  char* fStructurePath = nullptr;
  char* fDataPath = nullptr;
  int32_t fUserID = -1;
  int32_t fGroupID = -1;
  uint8_t fHelp = 0;
  uint8_t fServe = 0;
  char* fConnectAddress = nullptr;
  char* fClientUser = nullptr;
};

// False when the path is null or cannot be resolved (realpath); else the resolved file path.
bool ResolveCommandLinePath(const char* path, mosa::VFilePath& outPath);

// Prints the usage text for argument 0 to the stream: nothing when it is null or empty.
void PrintUsage(const char* argument0, FILE* out);

// Takes on the group and user of "-g" and "-u" (-1: not given) when running as root:
// supplementary groups first, then the group (the user's own when only a user is given), then
// the user. False when a change failed or root could be taken back; true when not root.
bool DropPrivileges(int32_t user, int32_t group);

// Builds the application, starts it, takes on the user and group of the command line, and
// runs it; false when the start-up or the change of user failed.
bool RunApplication();

// main's work: keeps the vector, installs the signal handlers, answers "-h" (status 0) or runs
// the application. Status 0, or 1 when the start-up failed or the user or group named by "-u"
// or "-g" could not be taken on.
int ZkMain(int argc, char** argv);
