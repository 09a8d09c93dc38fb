// The log file of an open database: log4j XML events appended to "<database name>.log" in the
// database's "Logs" folder; the first one opened becomes the process log.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/mosa/core/VObject.h"

enum EDatabaseLogLevel : int32_t { kLogLevelDebug = 0, kLogLevelInfo = 1, kLogLevelWarn = 2, kLogLevelError = 3 };

class VDatabaseLog : public mosa::VObject, public mosa::IRefCountable {
 public:
  // The file "<folder>/<name>.log", created when missing (mode 0640), appended to.
  VDatabaseLog(const std::string& folder, const std::string& name);
  const std::string& GetPath() const { return fPath; }
  bool IsOpen() const { return fFD >= 0; }
  // Appends one event; false when the file is not open or the write failed.
  bool Log(EDatabaseLogLevel level, const std::string& logger, const std::string& message);

  // The process log (retained while installed), null when none.
  static void SetProcessLog(VDatabaseLog* log);
  static VDatabaseLog* GetProcessLog();

 protected:
  ~VDatabaseLog() override;

 private:
  std::mutex fLock;
  std::string fPath;
  int fFD = -1;
};
