#include "app/menubars/TreeMenus.h"

namespace {
ITreeMenuManager gDefaultManager;
ITreeMenuManager* gManager = &gDefaultManager;
}  // namespace

ITreeMenuManager& GetTreeMenuManager() { return *gManager; }
void SetTreeMenuManager(ITreeMenuManager* manager) { gManager = manager != nullptr ? manager : &gDefaultManager; }

VTreeMenuBar* FindTreeMenuBar(const VTaskTreeMenuBar* reference) {
  if (reference == nullptr || reference->IsNone()) return nullptr;
  if (!reference->name.IsEmpty()) return gManager->FindMenuBarByName(reference->name);
  return gManager->GetMenuBar(reference->number);
}
