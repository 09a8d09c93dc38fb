// The component manager's registry.
#include "platform/mosa/app/VComponentManager.h"

#include <map>
#include <mutex>

namespace mosa {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<OsType, VComponentManager::Creator> creators;
  std::vector<std::string> libraries;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

constexpr VError kErrComponentExists = MakeVError(kCOMPONENT_MOSA, 1001);
constexpr VError kErrComponentBadLibrary = MakeVError(kCOMPONENT_MOSA, 1002);

}  // namespace

VError VComponentManager::RegisterComponentCreator(OsType type, Creator creator) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!creator || r.creators.count(type) != 0) return kErrComponentExists;
  r.creators[type] = std::move(creator);
  return VE_OK;
}

void VComponentManager::UnregisterComponentCreator(OsType type) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.creators.erase(type);
}

VError VComponentManager::RegisterComponentLibrary(const std::string& path) {
  if (path.empty()) return kErrComponentBadLibrary;
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.libraries.push_back(path);
  return VE_OK;
}

std::vector<std::string> VComponentManager::GetRegisteredLibraries() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.libraries;
}

IRefCountable* VComponentManager::RetainComponent(OsType type, OsType) {
  Creator creator;
  {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.creators.find(type);
    if (it == r.creators.end()) return nullptr;
    creator = it->second;
  }
  return creator(type);
}

void VComponentManager::Reset() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.creators.clear();
  r.libraries.clear();
}

}  // namespace mosa
