// The least progress indicator of long operations: a title, a message, nested phases (each
// with a count, a title and a current value) and a stop flag. Headless: each phase begun or
// ended and each message is written as one progress line on standard error (when the lines
// are on), and every event is kept in the indicator's record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VProgressIndicator : public mosa::VObject, public mosa::IRefCountable {
 public:
  struct Phase {
    int64_t count = 0;  // 0: open-ended
    int64_t value = 0;
    mosa::VString title;
  };

  VProgressIndicator(int32_t kind, int32_t options);

  int32_t GetKind() const { return fKind; }
  int32_t GetOptions() const { return fOptions; }
  const mosa::VString& GetTitle() const { return fTitle; }
  void SetTitle(const mosa::VString& title) { fTitle = title; }
  const mosa::VString& GetMessage() const { return fMessage; }
  void SetMessage(const mosa::VString& message);

  // Begins a phase with a count (0: open-ended) and a title; ends the innermost phase (nothing
  // when none is open); ends every phase.
  void BeginPhase(int64_t count, const mosa::VString& title);
  void EndPhase();
  void EndAllPhases();
  int32_t CountPhases() const { return int32_t(fPhases.size()); }
  const Phase* GetCurrentPhase() const { return fPhases.empty() ? nullptr : &fPhases.back(); }

  // Sets the value of the innermost phase; false once a stop was asked.
  bool Progress(int64_t value);
  // Adds one to the value of the innermost phase; false once a stop was asked.
  bool Increment();

  // The stop flag: asked by the user (or whoever drives the indicator); sticky.
  void Stop() { fStopped = true; }
  bool IsStopped() const { return fStopped; }

  // What happened, one text per event: "message <m>", "begin <count> <title>", "end <title>".
  const std::vector<std::string>& GetRecord() const { return fRecord; }

 private:
  void Note(const std::string& event);

  int32_t fKind;
  int32_t fOptions;
  mosa::VString fTitle;
  mosa::VString fMessage;
  std::vector<Phase> fPhases;
  bool fStopped = false;
  std::vector<std::string> fRecord;
};

// A new indicator of an operation kind with option bits, owned (released) by the caller.
VProgressIndicator* NewOperationProgress(int32_t kind, int32_t options);

// Called with each indicator NewOperationProgress makes (headless drivers and tests watch or
// stop operations through it); null removes it.
using ProgressCreatedHook = void (*)(VProgressIndicator* indicator);
void SetProgressCreatedHook(ProgressCreatedHook hook);

// Whether the progress lines go to standard error (on by default).
void SetProgressLinesShown(bool shown);
