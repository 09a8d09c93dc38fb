// What the picture manager, the picture library and picture proxies ask of the layers above
// them (a database's resources, its resources folder, notifications, language variables and
// design-object locks), installed by those layers. The default answers "no database".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mosa/graphics/VPicture.h"

class VDBLanguageContext;

namespace oldmosa {

class VZkDatabase;

// Typed, numbered resources of one store (the structure's pseudo-resources or the classic
// resource chain). Data is handed over in the order the store delivers it.
class IPictureResources {
 public:
  virtual ~IPictureResources() = default;
  // False when the resource is missing.
  virtual bool GetResourceData(uint32_t type, int32_t id, std::vector<uint8_t>& out) = 0;
  virtual bool HasResource(uint32_t type, int32_t id) = 0;
  virtual bool GetResourceStamp(uint32_t type, int32_t id, uint32_t& stamp) = 0;
  // The resource's name; false when it is missing.
  virtual bool GetResourceName(uint32_t type, int32_t id, mosa::VString& name) { return false; }
  // Adds the resource with no name or replaces its data, and writes it (a new stamp): 0 or an error.
  virtual int16_t WriteResourceData(uint32_t type, int32_t id, const std::vector<uint8_t>& data) = 0;
  virtual int16_t RemoveResource(uint32_t type, int32_t id) = 0;
  // A number no resource of the type uses.
  virtual int16_t UniqueID(uint32_t type, int16_t* id) = 0;
};

// A language variable that holds a picture.
class IPictureVariable : public mosa::IRefCountable {
 public:
  virtual uint32_t GetChangeStamp() = 0;
  // False when it cannot be read or holds no picture.
  virtual bool ReadPicture(mosa::VPicture& out) = 0;
};

// A design-object lock granted by the lock manager.
class IPictureLock : public mosa::IRefCountable {};

class IPictureDatabaseServices {
 public:
  virtual ~IPictureDatabaseServices() = default;
  // The structure's pseudo-resources (null without pseudo-resource manager or container).
  virtual IPictureResources* GetPseudoResources(VZkDatabase* database) { return nullptr; }
  // The classic resource chain of the database (null without one).
  virtual IPictureResources* GetResourceChain(VZkDatabase* database) { return nullptr; }
  // The native path of the database's resources folder; false without one.
  virtual bool GetResourcesFolder(VZkDatabase* database, std::string& path) { return false; }
  // The database's localisation language and its secondary one ("" when none).
  virtual void GetDialects(VZkDatabase* database, mosa::VString& dialect, mosa::VString& alternate) {}
  virtual void RegisterNotificationKind(VZkDatabase* database, const mosa::VString& kind) {}
  virtual void DispatchNotification(VZkDatabase* database, mosa::VValueBag* bag) {}
  // "" for the host database, "/dialZk" for the dialog database, the component's name otherwise.
  virtual void GetDatabaseID(VZkDatabase* database, mosa::VString& id) { id.Clear(); }
  virtual VZkDatabase* FindDatabaseByID(const mosa::VString& id) { return nullptr; }
  // The interprocess marker of the language settings.
  virtual void GetInterprocessMarker(mosa::VString& marker) { marker.FromCString("<>"); }
  // A variable of the context (scope 1 process, 2 interprocess), retained; null without language.
  virtual IPictureVariable* NewPictureVariable(VDBLanguageContext* context, const mosa::VString& name,
                                               int32_t scope) {
    return nullptr;
  }
  // A design-object lock (held: a lock the caller holds on the same object, given back
  // retained); null when refused (the lock manager tells the user who holds it).
  virtual IPictureLock* LockDesignObject(VZkDatabase* database, const char* kind, int32_t number,
                                         const mosa::VString& name, IPictureLock* held) {
    if (held != nullptr) {
      held->Retain();
      return held;
    }
    return new IPictureLock();
  }
};

IPictureDatabaseServices& GetPictureDatabaseServices();
// Installs the services (not owned; null restores the default).
void SetPictureDatabaseServices(IPictureDatabaseServices* services);

// Four-character codes of the picture resources.
constexpr uint32_t kResType_PICT = 0x50494354;  // 'PICT'
constexpr uint32_t kResType_MASK = 0x4D41534B;  // 'MASK'
constexpr uint32_t kResType_cicn = 0x6369636E;  // 'cicn'
constexpr uint32_t kResType_ZPCT = 0x5A504354;  // 'ZPCT'
constexpr uint32_t kResType_zpct = 0x7A706374;  // 'zpct'
constexpr uint32_t kResType_PICN = 0x50494323;  // 'PIC#'
constexpr uint32_t kResType_PIWZ = 0x5049575A;  // 'PIWZ'
constexpr uint32_t kResType_PCTS = 0x50435453;  // 'PCTS'

}  // namespace oldmosa
