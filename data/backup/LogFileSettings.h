// The log file (journal) settings of a database: the next log file chosen for the next backup and
// the sequence number kept in the data's extra properties, the log file switch in the structure's.
#pragma once

#include <cstdint>

#include "platform/dbmg/core/DBZkTypes.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa { class VZkDatabase; }

namespace zkbackup {

using oldmosa::VZkDatabase;

// True when the data names the number of its current log file; number is 0 otherwise.
bool GetLogSequenceNumber(VZkDatabase* database, int32_t* number = nullptr);
// True with the path when a next log file is pending; path is emptied first.
bool GetNextLogFilePath(VZkDatabase* database, mosa::VString& path);
void ClearNextLogFilePath(VZkDatabase* database);
void SetNextLogFilePath(VZkDatabase* database, const mosa::VString& path);
// Chooses the log file of the next backup; choosing the current one with nothing pending changes
// nothing, an empty path drops the pending choice.
void SelectNextLogFile(VZkDatabase* database, const mosa::VString& path);
// The pending next log file, else the one the engine uses now, else empty.
void GetLogFilePath(VZkDatabase* database, mosa::VString& path);
// No log file from now on: the engine's answer.
dbmg::VError DisableLogFile(VZkDatabase* database);
// Whether a new database gets a backup schedule at once (application preference).
bool GetAutomaticBackupStrategy();

}  // namespace zkbackup
