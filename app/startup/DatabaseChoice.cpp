// The structure of a package folder, the version checks before an open, the start-up code.
#include "app/startup/DatabaseChoice.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "app/startup/RunLoop.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/task/TickClock.h"

namespace {

constexpr uint64_t kAllBits = ~uint64_t(0);
constexpr int32_t kKindUnknown = 3;
constexpr int32_t kKindCompiledOnly = 1;
constexpr int16_t kAlertList = 400;
constexpr int16_t kQuestionList = 1012;

uint32_t High(uint64_t version) { return uint32_t(version >> 32); }

bool HasExtension(const mosa::VFilePath& path, const char* extension) {
  return path.GetExtension().ToUTF8() == extension;
}

// The files of the folder with the extension, in name order.
std::vector<mosa::VFilePath> FilesWithExtension(const mosa::VFilePath& folder, const char* extension) {
  std::vector<mosa::VFilePath> files;
  for (const mosa::VFilePath& p : mosa::VFolder(folder).GetFilePaths())
    if (HasExtension(p, extension)) files.push_back(p);
  std::sort(files.begin(), files.end(),
            [](const mosa::VFilePath& a, const mosa::VFilePath& b) { return a.GetPosixPath() < b.GetPosixPath(); });
  return files;
}

}  // namespace

mosa::VFilePath FindStructureInPackage(const mosa::VFilePath& folder) {
  if (!folder.IsFolder() || !mosa::VFolder(folder).Exists()) return {};
  const std::string name = folder.GetName().ToUTF8();
  const std::string suffix = ".zkbase";
  if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return {};
  const std::string base = name.substr(0, name.size() - suffix.size());
  for (const char* extension : {"ZkB", "ZkC"}) {
    mosa::VFilePath own = folder;
    own.ToSubFile(mosa::VString((base + "." + extension).c_str()));
    if (mosa::VFile(own).Exists()) return own;
    const std::vector<mosa::VFilePath> any = FilesWithExtension(folder, extension);
    if (!any.empty()) return any.front();
  }
  return {};
}

mosa::VFilePath ResolveStructurePath(const mosa::VFilePath& path) {
  if (path.IsFolder()) return FindStructureInPackage(path);
  if (!mosa::VFile(path).Exists()) return {};
  for (const char* extension : {"ZkB", "ZkC", "ZkCatalog"})
    if (HasExtension(path, extension)) return path;
  return {};
}

bool CheckFilesForOpen(OpenCheckFields& f, IOpenChecks& checks) {
  const uint64_t engine = checks.GetEngineVersion();
  // The structure.
  if (!f.createStructureFile && !f.structureFile.IsEmpty()) {
    uint64_t version = f.structureVersion;
    int32_t kind = kKindUnknown;
    const bool catalog = HasExtension(f.structureFile, "ZkCatalog");
    if (catalog) {
      version = engine;
      kind = 0;
    } else if (version == 0 || version == kAllBits) {
      // An unreadable structure is refused (the open could not read it either).
      if (!checks.ReadStructureInfo(f.structureFile, version, kind)) return false;
      f.structureVersion = version;
    }
    if (High(version) > High(engine)) {
      checks.Alert(kAlertList, 12);
      return false;
    }
    if (High(version) < High(engine)) {
      if (kind == kKindUnknown) {
        uint64_t ignored = 0;
        if (!checks.ReadStructureInfo(f.structureFile, ignored, kind)) return false;
      }
      if (kind == kKindCompiledOnly) {
        checks.Alert(kAlertList, 14);
        return false;
      }
      if (f.structureConversionMode == 0 && checks.Ask(kQuestionList, 2)) f.structureConversionMode = 2;
      if (f.structureConversionMode != 2) return false;
    }
  }
  // The data.
  if (f.createDataFile || f.dataFile.IsEmpty()) return true;
  uint64_t data = 0;
  if (!checks.ReadDataVersion(f.dataFile, data) || data == 0) return true;
  if (uint64_t(High(data)) == uint64_t(High(engine)) + 1) {
    const int32_t mode = checks.GetOpenDataOneVersionMoreRecentMode(f.structureFile);
    bool accepted = false;
    if (mode == 0)
      checks.Alert(kAlertList, 21);
    else
      accepted = mode == 1 || checks.AskKey("Migration_OpeningMoreRecentDataFile");
    f.allowedToOpenOneVersionMoreRecentData = accepted;
    return accepted;
  }
  if (High(data) > High(engine)) {
    checks.Alert(kAlertList, 21);
    return false;
  }
  if (High(data) < High(engine)) {
    if (f.dataConversionMode == 0 && checks.Ask(kQuestionList, 25)) f.dataConversionMode = 2;
    return f.dataConversionMode == 2;
  }
  return true;
}

int32_t RunDatabaseStartup(IDatabaseStartup& database) {
  // Polled every half second (30 ticks); in a process the others run meanwhile.
  while (database.IsBuildingIndexes()) {
    if (GetCurrentProcessNumber() > 0) {
      DelayProcess(GetCurrentProcessNumber(), 30);
      SchedulerYield();
    } else if (zk::task::TickClock::IsVirtual()) {
      zk::task::TickClock::AdvanceMicroseconds(500000);
    } else {
      usleep(500000);
    }
  }
  database.AdjustBusy(1);
  database.EvaluateStartupScript();
  if (database.HasDatabaseMethod(1)) {
    gStartupMethodRanFlag = 1;
    database.LogMilestone("on-startup method begun");
    const int16_t status = database.ExecuteDatabaseMethod(1);
    database.LogMilestone("on-startup method ended, status " + std::to_string(status));
  }
  const int32_t result = database.RunUserStartupMethods();
  database.MarkStarted();
  database.AdjustBusy(-1);
  return result;
}

int32_t RunStartupCodeOf(IDatabaseStartup& database, bool skipOnStartupMethod) {
  return skipOnStartupMethod ? 1 : RunDatabaseStartup(database);
}
