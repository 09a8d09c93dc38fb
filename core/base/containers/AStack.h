// The local stack of a language process as the debugger and the language contexts see it: one
// frame per running method call, with ids that never repeat.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VObject.h"

class VZkVariables;        // a local variable table (language values)
class VCodeDescriptor;     // the code descriptor of a method (structure model)

namespace oldmosa {

// The execution frame of the language context current when a call started: its event data
// and form object.
struct AStackExecutionFrame {
  void* eventData = nullptr;
  void* formObject = nullptr;
};

// One frame: the execution record of the call, its id, its local variables, its code
// descriptor and the language context's execution frame at the call. Nothing is owned.
struct AStackFrame {
  void* record = nullptr;
  int32_t id = 0;
  VZkVariables* locals = nullptr;
  VCodeDescriptor* descriptor = nullptr;
  AStackExecutionFrame executionFrame;
};

class AStack : public mosa::VObject, public mosa::IRefCountable {
 public:
  // An empty stack of the given process record (none: null).
  explicit AStack(void* process = nullptr) : fProcess(process) {}

  // Appends a frame; the change count grows by 1 and becomes its id (returned).
  int32_t PushFrame(void* record, VZkVariables* locals, VCodeDescriptor* descriptor,
                    const AStackExecutionFrame& executionFrame = {});
  // Drops the top frame when there is one; the change count still grows, so ids never repeat.
  void PopFrame();

  int32_t GetCount() const { return int32_t(fFrames.size()); }
  // The first frame from the bottom with that record, copied; false when none.
  bool FindFrame(const void* record, AStackFrame& out) const;
  VZkVariables* GetFrameLocals(const void* record) const;
  // The locals of the frame with that id, searched from the top; null when none.
  VZkVariables* FindLocalsByID(int32_t id) const;
  void* GetTopRecord() const { return fFrames.empty() ? nullptr : fFrames.back().record; }
  VZkVariables* GetTopLocals() const { return fFrames.empty() ? nullptr : fFrames.back().locals; }
  int32_t GetTopFrameID() const { return fFrames.empty() ? 0 : fFrames.back().id; }
  // Frame n from the bottom (0-based); out of range: false and an empty frame.
  bool GetFrame(int32_t n, AStackFrame& out) const;
  // A new stack with the frames from the bottom up to and including the first with that
  // record; null when no frame has it.
  AStack* CopyUpTo(const void* record) const;

  void* GetProcess() const { return fProcess; }
  int32_t GetChangeCount() const { return fChangeCount; }

 private:
  std::vector<AStackFrame> fFrames;
  int32_t fChangeCount = 0;
  void* fProcess;
};

}  // namespace oldmosa
