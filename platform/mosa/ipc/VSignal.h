// Signals without arguments: slots connected by an owner key, called when the signal triggers.
// Not emulated: delivery through a delegate to another task; slots run on the triggering
// thread, and a slot that must reach a task posts a message itself.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/mosa/core/VObject.h"

namespace mosa {

class VSignal : public VObject {
public:
  using Slot = std::function<void()>;

  // Adds a slot under the owner key (one owner may connect several slots).
  void Connect(const void* owner, Slot slot) {
    std::lock_guard<std::mutex> lock(fMutex);
    fSlots.emplace_back(owner, std::move(slot));
  }
  // Removes every slot of the owner.
  void Disconnect(const void* owner) {
    std::lock_guard<std::mutex> lock(fMutex);
    std::erase_if(fSlots, [owner](const auto& s) { return s.first == owner; });
  }
  // Calls each slot connected at the time of the call.
  void Trigger() {
    std::vector<std::pair<const void*, Slot>> slots;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      slots = fSlots;
    }
    for (auto& s : slots) s.second();
  }

private:
  std::mutex fMutex;
  std::vector<std::pair<const void*, Slot>> fSlots;
};

}  // namespace mosa
