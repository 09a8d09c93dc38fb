// Choosing and checking the database a cycle opens: the structure file inside a database
// package folder, the version checks of the structure and data files against the storage
// engine before they are opened, and the start-up code of an opened database.
//
// The checks below take the fields of the start-up parameters they read and write as plain
// values; the run host (StartupDatabase.h) hands them over.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VFile.h"

// The structure file of a package folder whose name ends with ".zkbase" (name N): N.ZkB, the
// first ".ZkB" file, N.ZkC, the first ".ZkC" file (files in name order). Empty when none or
// when the folder is no package.
mosa::VFilePath FindStructureInPackage(const mosa::VFilePath& folder);
// The structure file a path names: a ".ZkB", ".ZkC" or ".ZkCatalog" file, or the structure of
// a package folder; empty otherwise.
mosa::VFilePath ResolveStructurePath(const mosa::VFilePath& path);

// What the checks ask of the storage engine and of the user.
class IOpenChecks {
 public:
  virtual ~IOpenChecks() = default;
  virtual uint64_t GetEngineVersion() = 0;
  // The version and kind (0 interpreted only, 1 compiled only, 2 both) stored in a structure
  // file; false when unreadable.
  virtual bool ReadStructureInfo(const mosa::VFilePath& file, uint64_t& version, int32_t& kind) = 0;
  virtual bool ReadDataVersion(const mosa::VFilePath& file, uint64_t& version) = 0;
  // The structure's property "open_data_one_version_more_recent_mode".
  virtual int32_t GetOpenDataOneVersionMoreRecentMode(const mosa::VFilePath& structure) = 0;
  // A localised alert of a list, and a question (true: OK) by list and item or by key.
  virtual void Alert(int16_t list, int16_t item) = 0;
  virtual bool Ask(int16_t list, int16_t item) = 0;
  virtual bool AskKey(const std::string& key) = 0;
};

// The fields of the start-up parameters that the checks read and write.
struct OpenCheckFields {
  mosa::VFilePath structureFile;
  bool createStructureFile = false;
  uint64_t structureVersion = 0;     // 0 or all bits: read from the engine
  int32_t structureConversionMode = 0;  // 0 ask, 1 do not convert, 2 convert
  mosa::VFilePath dataFile;
  bool createDataFile = false;
  int32_t dataConversionMode = 0;
  bool allowedToOpenOneVersionMoreRecentData = false;
};

// The structure check, then the data check (versions compare their high 32 bits). False when
// the open is refused (the user was told or asked).
bool CheckFilesForOpen(OpenCheckFields& fields, IOpenChecks& checks);

// The start-up code of an opened database.
class IDatabaseStartup {
 public:
  virtual ~IDatabaseStartup() = default;
  virtual bool IsBuildingIndexes() { return false; }
  virtual void AdjustBusy(int32_t delta) {}
  // "startup.js" of the structure's folder, when the process has a script context.
  virtual void EvaluateStartupScript() {}
  virtual bool HasDatabaseMethod(int16_t method) { return false; }
  // The run's error code (0 when it ran without error).
  virtual int16_t ExecuteDatabaseMethod(int16_t method) { return 0; }
  // The users' start-up methods: 1 (none, or the designer's ran) or 2 (another user's ran).
  virtual int32_t RunUserStartupMethods() { return 1; }
  virtual void MarkStarted() {}
  virtual void LogMilestone(const std::string& line) {}
};

// Indexes, the script, database method 1 and the users' start-up methods: 1 or 2.
int32_t RunDatabaseStartup(IDatabaseStartup& database);
// The start-up result of an opened database: 1 without running anything when the parameters
// skip the on-startup method, else RunDatabaseStartup.
int32_t RunStartupCodeOf(IDatabaseStartup& database, bool skipOnStartupMethod);
