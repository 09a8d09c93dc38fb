// The local stack of a language process.
#include "core/base/containers/AStack.h"

namespace oldmosa {

int32_t AStack::PushFrame(void* record, VZkVariables* locals, VCodeDescriptor* descriptor,
                          const AStackExecutionFrame& executionFrame) {
  ++fChangeCount;
  fFrames.push_back(AStackFrame{record, fChangeCount, locals, descriptor, executionFrame});
  return fChangeCount;
}

void AStack::PopFrame() {
  if (fFrames.empty()) return;
  fFrames.pop_back();
  ++fChangeCount;
}

bool AStack::FindFrame(const void* record, AStackFrame& out) const {
  for (const AStackFrame& f : fFrames)
    if (f.record == record) {
      out = f;
      return true;
    }
  return false;
}

VZkVariables* AStack::GetFrameLocals(const void* record) const {
  AStackFrame f;
  return FindFrame(record, f) ? f.locals : nullptr;
}

VZkVariables* AStack::FindLocalsByID(int32_t id) const {
  for (auto it = fFrames.rbegin(); it != fFrames.rend(); ++it)
    if (it->id == id) return it->locals;
  return nullptr;
}

bool AStack::GetFrame(int32_t n, AStackFrame& out) const {
  if (n < 0 || n >= GetCount()) {
    out = AStackFrame{};
    return false;
  }
  out = fFrames[size_t(n)];
  return true;
}

AStack* AStack::CopyUpTo(const void* record) const {
  for (size_t i = 0; i < fFrames.size(); ++i)
    if (fFrames[i].record == record) {
      AStack* copy = new AStack(fProcess);
      copy->fFrames.assign(fFrames.begin(), fFrames.begin() + ptrdiff_t(i + 1));
      copy->fChangeCount = fChangeCount;
      return copy;
    }
  return nullptr;
}

}  // namespace oldmosa
