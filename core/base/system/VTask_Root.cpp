// Task root: windows and message queue of a cooperative task; frame messages; tip delay.
#include "core/base/system/VTask_Root.h"

#include "core/views/VWindow.h"
#include "platform/mac/events/MacEvents.h"

#include <vector>

namespace oldmosa {

VTask_Root::VTask_Root(VObject* owner, int32_t stackSize, uint8_t flag)
    : fOwner(owner), fFlag(flag), fStackSize(stackSize), fCaretTime(::GetCaretTime()) {}

// The lists free their nodes and keep what they hold.
VTask_Root::~VTask_Root() {
  fWindows.RemoveAll(true);
  fMessages.RemoveAll(true);
}

VTask_Root* VTask_Root::Stop() {
  fState = kTaskStateAborted;
  return this;
}

void VTask_Root::AddMessage(VMessage* message) {
  if (message != nullptr) fMessages.AddLast(message);
}

void VTask_Root::AddWindow(VObject* window) {
  if (window != nullptr) fWindows.AddLast(window);
}

void VTask_Root::RemoveWindow(VObject* window) { fWindows.Remove(window, true); }

void VTask_Root::IdleWindows() {
  // A visit may add or remove windows: walk a copy, skipping windows removed meanwhile.
  std::vector<VObject*> windows;
  for (auto* node = fWindows.GetFirstNode(); node != nullptr; node = node->fNext) windows.push_back(node->fElement);
  for (VObject* object : windows) {
    if (FindInList(&fWindows, object) == nullptr) continue;
    auto* window = dynamic_cast<VWindow*>(object);
    if (window != nullptr && window->IsShown()) window->Idle(false);
  }
}

VMessage* PopMessage(VTask_Root* task) {
  if (task == nullptr || task->GetMessages().IsEmpty()) return nullptr;
  auto* message = static_cast<VMessage*>(task->GetMessages().GetAt(1));
  task->GetMessages().RemoveAt(1, true);
  return message;
}

VObject* FindInList(VChainListPtrOf<VObject>* list, VObject* object) {
  if (list == nullptr) return nullptr;
  for (auto* node = list->GetFirstNode(); node != nullptr; node = node->fNext) {
    if (node->fElement == object) return object;
  }
  return nullptr;
}

VMessage::VMessage(VObject* target, intptr_t param1, intptr_t param2, uint8_t param3)
    : fTarget(target), fParam1(param1), fParam2(param2), fParam3(param3) {}

void VMessage::GetParams(VObject*& target, intptr_t& param1, intptr_t& param2) const {
  target = fTarget;
  param1 = fParam1;
  param2 = fParam2;
}

void VMessage::SetAnswer(uint8_t value) {
  fAnswer = value;
  fAnswered = 1;
}

int32_t GetTipDelay() { return 30; }

}  // namespace oldmosa
