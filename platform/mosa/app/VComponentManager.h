// The framework's component manager: run-time components by four-character type, made by the
// creators registered for their type.
// Stand-in: component libraries (bundles of the components folder) are noted, never loaded;
// only creators registered in the process answer. Groups are accepted and not compared.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"

namespace mosa {

class VComponentManager {
public:
  // A new component, retained for the caller; null when it cannot be made.
  using Creator = std::function<IRefCountable*(OsType type)>;

  // Registers the creator of a type; an error when the type has one already.
  static VError RegisterComponentCreator(OsType type, Creator creator);
  static void UnregisterComponentCreator(OsType type);
  // Notes a component library folder (not loaded yet); an error when the path is empty.
  static VError RegisterComponentLibrary(const std::string& path);
  static std::vector<std::string> GetRegisteredLibraries();
  // A component of that type, retained for the caller; null when no creator answers.
  static IRefCountable* RetainComponent(OsType type, OsType group);
  // Forgets every creator and library (program end, tests).
  static void Reset();
};

}  // namespace mosa
