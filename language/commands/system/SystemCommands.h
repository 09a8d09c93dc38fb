// Commands of documents, files, folders and the system.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VZkDatabase;
}

// What the system commands need of the application; the defaults answer for no application.
class ISystemCommandServices {
 public:
  virtual ~ISystemCommandServices() = default;
  // The application's version word.
  virtual uint32_t GetVersion() { return 0; }
  // The framework's build number.
  virtual int32_t GetBuildNumber() { return 0; }
  // The current database is a client of a server.
  virtual bool IsRemoteCurrentDatabase() { return false; }
  // The POSIX path of a folder of the database or the application by kind (empty when there is
  // none); host: the host database rather than the calling code's.
  virtual mosa::VString DatabaseFolder(int32_t kind, bool host) { return {}; }
  // A database parameter read (set false) or written; invalid set when the selector or value is refused.
  virtual double DatabaseParameter(int16_t table, int32_t selector, bool set, int32_t value, bool* invalid,
                                   mosa::VString& text, oldmosa::VZkDatabase* database) {
    *invalid = true;
    return 0;
  }
};
// Installs the services (not owned; null restores the defaults).
void SetSystemCommandServices(ISystemCommandServices* services);
ISystemCommandServices& GetSystemCommandServices();

// 4 when the current database is a client of a server, else 1.
int32_t GetApplicationType();

// Installs the document table's maker and every command of this library (at start-up).
bool InstallSystemCommands();
