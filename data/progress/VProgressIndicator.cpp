// The least progress indicator, headless.
#include "data/progress/VProgressIndicator.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<ProgressCreatedHook> gProgressCreatedHook{nullptr};
std::atomic<bool> gProgressLinesShown{true};

}  // namespace

VProgressIndicator::VProgressIndicator(int32_t kind, int32_t options) : fKind(kind), fOptions(options) {}

void VProgressIndicator::Note(const std::string& event) {
  fRecord.push_back(event);
  if (gProgressLinesShown.load()) std::fprintf(stderr, "progress: %s\n", event.c_str());
}

void VProgressIndicator::SetMessage(const mosa::VString& message) {
  fMessage = message;
  Note("message " + message.ToUTF8());
}

void VProgressIndicator::BeginPhase(int64_t count, const mosa::VString& title) {
  fPhases.push_back({count < 0 ? 0 : count, 0, title});
  Note("begin " + std::to_string(fPhases.back().count) + " " + title.ToUTF8());
}

void VProgressIndicator::EndPhase() {
  if (fPhases.empty()) return;
  Note("end " + fPhases.back().title.ToUTF8());
  fPhases.pop_back();
}

void VProgressIndicator::EndAllPhases() {
  while (!fPhases.empty()) EndPhase();
}

bool VProgressIndicator::Progress(int64_t value) {
  if (!fPhases.empty()) fPhases.back().value = value;
  return !fStopped;
}

bool VProgressIndicator::Increment() {
  if (!fPhases.empty()) ++fPhases.back().value;
  return !fStopped;
}

VProgressIndicator* NewOperationProgress(int32_t kind, int32_t options) {
  auto* indicator = new VProgressIndicator(kind, options);
  if (ProgressCreatedHook hook = gProgressCreatedHook.load()) hook(indicator);
  return indicator;
}

void SetProgressCreatedHook(ProgressCreatedHook hook) { gProgressCreatedHook.store(hook); }

void SetProgressLinesShown(bool shown) { gProgressLinesShown.store(shown); }
