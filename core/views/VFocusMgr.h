// Keyboard focus of a window or embedded area: the focused frame, the default focus, the focus
// chain (frames that can take the focus, in the order they became active) and the focus
// listeners; served through the frame messages -2000 to -1989 and -999. Tab and shift-tab both
// move to the next frame of the chain.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VFrame;
class VKeySwitch;

class VFocusMgr : public VObject {
 public:
  explicit VFocusMgr(void* owner);
  // Clears the current-manager pointer when it is this one.
  ~VFocusMgr() override;
  VFocusMgr(const VFocusMgr&) = delete;
  VFocusMgr& operator=(const VFocusMgr&) = delete;

  // The manager of the window that has the focus (null when none).
  static VFocusMgr* GetCurrent();

  // The focus messages; false for other codes.
  bool HandleMessage(VFrame* sender, int32_t code, intptr_t parameter);

  void Activate();
  void Deactivate();
  void EnsureFocus();
  // To the next frame of the chain that can take the focus, wrapping round; the shift state
  // does not change the direction.
  void FocusNext(bool shift);
  // 0 used, 1 not handled, 2 or 3 (with shift): the focus leaves the area forward or backward.
  int32_t HandleKey(const VKeySwitch& key, bool tabMovesInside);
  void DrawFocus();
  bool CanFocusedLoseFocus();
  void MarkFocusedModified();
  void NotifyListeners(VFrame* oldFocus, VFrame* newFocus);

  void* GetOwner() const { return fOwner; }
  int32_t GetUseCount() const { return fUseCount; }
  VFrame* GetFocusedFrame() const { return fFocused; }
  VFrame* GetDefaultFocus() const { return fDefaultFocus; }
  const std::vector<VFrame*>& GetFocusChain() const { return fChain; }
  const std::vector<VFrame*>& GetListeners() const { return fListeners; }

 private:
  // Moves the focus to the frame (null drops it): notice, LoseFocus of the old, TakeFocus.
  void MoveFocusTo(VFrame* frame);
  void RemoveListener(VFrame* frame);

  void* fOwner;
  int32_t fUseCount = 1;
  int32_t fNotifying = 0;
  VFrame* fFocused = nullptr;
  VFrame* fDefaultFocus = nullptr;
  std::vector<VFrame*> fChain;
  std::vector<VFrame*> fListeners;
  std::vector<VFrame*> fPendingRemovals;
};

}  // namespace oldmosa
