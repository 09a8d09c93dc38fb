// The application's side of the run loop's cycles: the database chosen before the first cycle
// (the start-up link of a built application whose database lies outside its package, then the
// command line), the pending start-up parameters, the start-up process's open of the chosen
// database with its version checks, the process's contexts and the on-startup method, the
// processes of database methods, the release at the quit, and the milestones of the run on
// standard error and in the database's log.
//
// Not built yet (their subsystems come later): built clients and their server search, the
// alternative open dialog (no keys are read headless), structures of the old format and older
// data files, the start-up script, users' start-up methods, the tool bar and menu bars, and the
// delivery of documents named at launch to database method 11 (no drop handling yet).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/DatabaseChoice.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VDatabaseStartupParameters.h"

class kzCmdLine;
class VDatabaseLog;
class VZkDatabase_application_impl;

// ---- Choice of the database
// A link document ("ZkLink" extension, any case), a structure file ("ZkB", "ZkC", "ZkCatalog")
// or the structure of a database package folder into the parameters; false when the path
// names none of them (or a link that does not parse).
bool ReadDatabasePath(const mosa::VFilePath& path, VDatabaseStartupParameters& parameters);
bool ReadDatabaseFile(mosa::VFile* file, VDatabaseStartupParameters& parameters);
// The structure file with the data file its stored data path names (whether or not it exists);
// false when the engine cannot read the structure.
bool ReadStructureFile(mosa::VFile* file, VDatabaseStartupParameters& parameters);
// The structure argument of the command line, then its "-d" data file (a ".ZkD" file). When
// the argument names a path that gives no database, failure (when given) gets why, naming the
// file (see DescribeUnreadableDatabase). True when the parameters name a structure or a server
// afterwards.
bool ParseCommandLineDatabase(const kzCmdLine& line, VDatabaseStartupParameters& parameters,
                              std::string* failure = nullptr);
// Why an existing path gives no database, one line naming the file: a folder without a
// structure, a link or structure file that is not a regular file, a damaged structure file
// (with the engine's error), a file of another kind.
std::string DescribeUnreadableDatabase(const mosa::VFilePath& path);
// The documents named at launch: the arguments after the first that do not begin with "-", are
// no value of an option ("-u", "-g", "-d"), are not the structure argument and are full paths.
std::vector<std::string> GetLaunchDocumentPaths(int argc, char** argv);

// The version checks over the storage engine; questions and alerts go to the open's user
// interface (headless: alerts are logged, questions cancelled).
class VEngineOpenChecks : public IOpenChecks {
 public:
  uint64_t GetEngineVersion() override;
  bool ReadStructureInfo(const mosa::VFilePath& file, uint64_t& version, int32_t& kind) override;
  bool ReadDataVersion(const mosa::VFilePath& file, uint64_t& version) override;
  int32_t GetOpenDataOneVersionMoreRecentMode(const mosa::VFilePath& structure) override;
  void Alert(int16_t list, int16_t item) override;
  bool Ask(int16_t list, int16_t item) override;
  bool AskKey(const std::string& key) override;
};

// ---- The cycles' host
class VStartupRunHost : public IRunCycleHost {
 public:
  VStartupRunHost();
  ~VStartupRunHost() override;
  VStartupRunHost(const VStartupRunHost&) = delete;
  VStartupRunHost& operator=(const VStartupRunHost&) = delete;

  // The start-up link and build information of the application (when there is one), then the
  // database of the start-up link or the command line becomes the pending parameters. True.
  bool PrepareRun() override;
  // The pending parameters are the database to open next (app/database/DatabaseOpen.h).
  bool HasPendingStartupParameters() override;
  void DropPendingStartupParameters() override;
  // Takes the pending parameters, opens their database, makes the process's contexts and runs
  // the on-startup method unless the parameters skip it.
  void RunStartup(taskuser* record) override;
  bool IsDatabaseOpen() override { return fDatabase != nullptr; }
  bool IsDatabaseStarted() override { return fDatabase != nullptr && fStarted; }
  bool IsDatabaseBusy() override { return fBusy > 0; }
  bool HasDatabaseMethod(int16_t method) override;
  int32_t StartDatabaseMethodProcess(const mosa::VString& name, int16_t method, int32_t* uniqueId) override;
  // The application's listeners hear of the database opened by RunStartup once, and of its
  // closing once: when the quit sequence tells it, else before the release.
  void NotifyDatabaseClosing() override;
  void ReleaseDatabase() override;
  // "zkapp: " and the line on standard error, and an event of the log of the last database
  // opened (kept after its release for the quit's and the exit's milestones).
  void LogMilestone(const std::string& line) override;

  // The checks (tests install fakes); null restores the engine's.
  void SetOpenChecks(IOpenChecks* checks) { fChecks = checks; }
  VZkDatabase_application_impl* GetDatabase() const { return fDatabase; }
  // The log the milestones go to (empty before a database opened).
  std::string GetLogPath() const;
  // 0 before any start-up, else 1 or 2.
  int32_t GetStartupResult() const { return fStartupResult; }
  // Whether the database named for the run did not open (the program then ends with a failure
  // status: headless, no one can choose another).
  bool HasOpenFailed() const { return fOpenFailed; }

  // Opens the database of the parameters after the version checks; null when nothing opened.
  VZkDatabase_application_impl* OpenDatabaseFromParameters(VDatabaseStartupParameters* parameters);

 private:
  VZkDatabase_application_impl* fDatabase = nullptr;
  VDatabaseLog* fLog = nullptr;
  IOpenChecks* fChecks = nullptr;
  int32_t fBusy = 0;
  int32_t fStartupResult = 0;
  bool fStarted = false;
  bool fClosingTold = false;
  bool fOpenFailed = false;

  void TellDatabaseClosing();
};
