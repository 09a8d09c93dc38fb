// The window registry and the chains of library windows sharing one system window.
#include "core/base/system/VWindowChain.h"

#include "core/views/VWindow.h"

namespace oldmosa {

namespace {
VChainListPtrOf<VObject>* gWindowRegistry = nullptr;  // never destroyed
}

VChainListPtrOf<VObject>* GetLibraryWindowRegistry() { return gWindowRegistry; }

void RegisterLibraryWindow(VWindow* window) {
  if (window == nullptr) return;
  VWindow* older = FindLibraryWindow(window->GetWindowRef());
  window->SetOlderWindow(older);
  if (gWindowRegistry == nullptr) {
    gWindowRegistry = new VChainListPtrOf<VObject>();
    if (gWindowRegistry == nullptr) return;
    gWindowRegistry->SetUnique(false);
  }
  if (older != nullptr) {
    gWindowRegistry->Remove(older, true);
    older->SetNewerWindow(window);
  }
  gWindowRegistry->AddLast(window);
}

VWindow* FindLibraryWindow(WindowRef windowRef) {
  if (gWindowRegistry == nullptr) return nullptr;
  for (auto* node = gWindowRegistry->GetFirstNode(); node != nullptr; node = node->fNext) {
    auto* window = static_cast<VWindow*>(node->fElement);  // the registry holds windows only
    if (window != nullptr && window->GetWindowRef() == windowRef) return window;
  }
  return nullptr;
}

void UnregisterLibraryWindow(VWindow* window) {
  if (window == nullptr) return;
  VWindow* newer = window->GetNewerWindow();
  VWindow* older = window->GetOlderWindow();
  if (newer != nullptr) {
    // Behind another window: only the links of its neighbours change.
    newer->SetOlderWindow(older);
    if (older != nullptr) older->SetNewerWindow(newer);
  } else if (older != nullptr) {
    // The registered window: the next older one is registered again, at the end.
    older->SetNewerWindow(nullptr);
    if (gWindowRegistry != nullptr) gWindowRegistry->AddLast(older);
  }
  if (gWindowRegistry != nullptr) gWindowRegistry->Remove(window, true);
}

}  // namespace oldmosa
