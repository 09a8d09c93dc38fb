// Focus managers.
#include "core/views/VFocusMgr.h"

#include <algorithm>

#include "core/views/VFrame.h"
#include "core/views/VKeySwitch.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

namespace {

VFocusMgr* gCurrentFocusMgr = nullptr;

bool Contains(const std::vector<VFrame*>& list, VFrame* frame) {
  return std::find(list.begin(), list.end(), frame) != list.end();
}

void AddUnique(std::vector<VFrame*>& list, VFrame* frame) {
  if (frame != nullptr && !Contains(list, frame)) list.push_back(frame);
}

void Remove(std::vector<VFrame*>& list, VFrame* frame) {
  list.erase(std::remove(list.begin(), list.end(), frame), list.end());
}

template <class T>
void StoreCell(intptr_t parameter, T value) {
  if (parameter != 0) *reinterpret_cast<T*>(parameter) = value;
}

// Makes the frame's window port current, clipped to the port bounds; restores on leaving.
class WindowPortScope {
 public:
  explicit WindowPortScope(VFrame* frame) {
    WindowRef window = frame->GetWindowRef();
    if (window == nullptr) return;
    GetPort(&fSaved);
    GrafPtr port = GetWindowPort(window);
    fChanged = port != fSaved;
    if (!fChanged) return;
    SetPort(port);
    fClip = NewRgn();
    GetClip(fClip);
    Rect bounds;
    GetPortBounds(port, &bounds);
    ClipRect(&bounds);
  }
  ~WindowPortScope() {
    if (!fChanged) return;
    SetClip(fClip);
    DisposeRgn(fClip);
    SetPort(fSaved);
  }

 private:
  GrafPtr fSaved = nullptr;
  RgnHandle fClip = nullptr;
  bool fChanged = false;
};

}  // namespace

VFocusMgr::VFocusMgr(void* owner) : fOwner(owner) {}

VFocusMgr::~VFocusMgr() {
  if (gCurrentFocusMgr == this) gCurrentFocusMgr = nullptr;
}

VFocusMgr* VFocusMgr::GetCurrent() { return gCurrentFocusMgr; }

void VFocusMgr::RemoveListener(VFrame* frame) {
  if (fNotifying > 0) {
    AddUnique(fPendingRemovals, frame);
  } else {
    Remove(fListeners, frame);
  }
}

bool VFocusMgr::HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) {
  switch (code) {
    case kMsgGetFocusMgr: StoreCell<VFocusMgr*>(parameter, this); return true;
    case kMsgTakeOverFocusMgr: {
      // The sender stands for the previous manager.
      auto* previous = reinterpret_cast<VFocusMgr*>(sender);
      if (previous != nullptr && previous != this) {
        for (VFrame* f : previous->fChain) AddUnique(fChain, f);
        for (VFrame* f : previous->fListeners) AddUnique(fListeners, f);
      }
      return true;
    }
    case kMsgFocusMgrUse: fUseCount += parameter != 0 ? 1 : -1; return true;
    case kMsgGetFocusMgrUseCount: StoreCell<int32_t>(parameter, fUseCount); return true;
    case kMsgSetActive:
      if (parameter != 0) {
        AddUnique(fChain, sender);
      } else {
        Remove(fChain, sender);
      }
      return true;
    case kMsgSetFocusListener:
      if (parameter != 0) {
        AddUnique(fListeners, sender);
      } else {
        RemoveListener(sender);
      }
      return true;
    case kMsgMakeDefaultFocus: fDefaultFocus = sender; return true;
    case kMsgGetDefaultFocus: StoreCell<VFrame*>(parameter, fDefaultFocus); return true;
    case kMsgRequestFocus: {
      if (sender == fFocused) return false;
      if (fFocused != nullptr && !fFocused->CanLoseFocus()) return false;
      MoveFocusTo(sender);
      return true;
    }
    case kMsgGetFocusedFrame: StoreCell<VFrame*>(parameter, fFocused); return true;
    case kMsgTookFocus:
      if (fFocused != nullptr && fFocused != sender) {
        VFrame* old = fFocused;
        NotifyListeners(old, sender);
        fFocused = nullptr;
        old->LoseFocus(sender);
      }
      gCurrentFocusMgr = this;
      fFocused = sender;
      return true;
    case kMsgLostFocus:
      if (sender == fFocused) {
        NotifyListeners(sender, nullptr);
        fFocused = nullptr;
      }
      return true;
    case kMsgFrameLeaves:
      if (sender == fFocused) HandleMessage(sender, kMsgLostFocus, 0);
      // Even when a listener blocked the release: no dangling focus.
      if (sender == fFocused) fFocused = nullptr;
      if (sender == fDefaultFocus) fDefaultFocus = nullptr;
      Remove(fChain, sender);
      RemoveListener(sender);
      return true;
    default: return false;
  }
}

void VFocusMgr::NotifyListeners(VFrame* oldFocus, VFrame* newFocus) {
  if (fListeners.empty()) return;
  ++fNotifying;
  // Listeners may come and go meanwhile: walk a copy, skipping the removed ones.
  const std::vector<VFrame*> listeners = fListeners;
  for (VFrame* listener : listeners) {
    if (!Contains(fPendingRemovals, listener) && Contains(fListeners, listener)) {
      listener->FocusChanged(oldFocus, newFocus);
    }
  }
  --fNotifying;
  if (fNotifying == 0) {
    for (VFrame* f : fPendingRemovals) Remove(fListeners, f);
    fPendingRemovals.clear();
  }
}

void VFocusMgr::MoveFocusTo(VFrame* frame) {
  VFrame* old = fFocused;
  NotifyListeners(old, frame);
  // The old frame's -1989 then finds it no longer focused: listeners hear of one change only.
  fFocused = nullptr;
  if (old != nullptr) old->LoseFocus(frame);
  fFocused = frame;
  if (frame != nullptr) frame->TakeFocus();
}

void VFocusMgr::FocusNext(bool shift) {
  if (fFocused != nullptr && !fFocused->CanLoseFocus()) return;
  if (fFocused != nullptr) {
    VFocusMgr* inner = fFocused->GetFocusManager();
    if (inner != nullptr && inner != this) {
      inner->FocusNext(shift);
      return;
    }
  }
  // From the focused frame onwards, then round from the start.
  const std::vector<VFrame*> chain = fChain;
  size_t start = 0;
  if (fFocused != nullptr) {
    auto it = std::find(chain.begin(), chain.end(), fFocused);
    if (it != chain.end()) start = size_t(it - chain.begin()) + 1;
  }
  VFrame* found = nullptr;
  for (size_t k = 0; k < chain.size() && found == nullptr; ++k) {
    VFrame* candidate = chain[(start + k) % chain.size()];
    if (candidate->CanTakeFocus()) found = candidate;
  }
  if (found != fFocused) MoveFocusTo(found);
}

int32_t VFocusMgr::HandleKey(const VKeySwitch& key, bool tabMovesInside) {
  if (fFocused != nullptr) {
    int32_t answer = 1;
    {
      WindowPortScope scope(fFocused);
      answer = fFocused->DispatchKeyAlongChain(key);
    }
    if (answer != 1) return answer;
  }
  if (key.GetKeyCode() != kKeyTypeTab) return 1;
  if (tabMovesInside) {
    VFrame* before = fFocused;
    FocusNext(key.IsShift());
    return fFocused == before ? 1 : 0;
  }
  if (fFocused != nullptr && !fFocused->CanLoseFocus()) return 1;
  Deactivate();
  return key.IsShift() ? 3 : 2;
}

void VFocusMgr::Activate() {
  gCurrentFocusMgr = this;
  if (fFocused == nullptr && fDefaultFocus != nullptr) {
    NotifyListeners(nullptr, fDefaultFocus);
    if (fFocused == nullptr && fDefaultFocus != nullptr) fDefaultFocus->TakeFocus();
  }
}

void VFocusMgr::Deactivate() {
  if (gCurrentFocusMgr == this) gCurrentFocusMgr = nullptr;
  if (fFocused != nullptr) {
    VFrame* focused = fFocused;
    NotifyListeners(focused, nullptr);
    fFocused = nullptr;  // one notice: the -1989 that follows finds no focused frame
    focused->LoseFocus(nullptr);
  }
}

void VFocusMgr::EnsureFocus() {
  if (fFocused != nullptr) return;
  if (fDefaultFocus != nullptr) {
    NotifyListeners(nullptr, fDefaultFocus);
    fDefaultFocus->TakeFocus();
  } else {
    FocusNext(false);
  }
}

void VFocusMgr::DrawFocus() {
  if (fFocused == nullptr || fFocused->GetWindowRef() == nullptr) return;
  WindowPortScope scope(fFocused);
  fFocused->DrawFocus();
}

bool VFocusMgr::CanFocusedLoseFocus() { return fFocused == nullptr || fFocused->CanLoseFocus(); }

void VFocusMgr::MarkFocusedModified() {
  if (fFocused != nullptr) fFocused->SetModified(true);
}

}  // namespace oldmosa
