// The menu-bar resources of a structure's pseudo-resource container.
#pragma once

#include "app/menus/MenuBarStore.h"

class CPseudoResContainer;

namespace oldmosa {

class PseudoResMenuBarResources : public IMenuBarResources {
 public:
  explicit PseudoResMenuBarResources(CPseudoResContainer* container) : fContainer(container) {}
  bool GetMenuBarList(std::vector<uint8_t>& bytes) override;
  void WriteMenuBarList(const std::vector<uint8_t>& bytes) override;
  std::vector<int32_t> GetResourceIDs(uint32_t type) override;
  void RemoveAllResources(uint32_t type) override;
  bool ReadBag(uint32_t type, int32_t id, mosa::VValueBag& bag, mosa::VString& name) override;

 private:
  bool ReadBytes(uint32_t type, int32_t id, std::vector<uint8_t>& bytes);
  CPseudoResContainer* fContainer;
  int32_t fListID = 0;
};

}  // namespace oldmosa
