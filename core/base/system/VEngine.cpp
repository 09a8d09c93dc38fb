// The engine object of the core classes.
#include "core/base/system/VEngine.h"

namespace oldmosa {

VEngine* gEngine = nullptr;

namespace {
EngineFactory gFactory = nullptr;
}

VEngine::VEngine(const VLibraryInitRecord* record, intptr_t engineArgument)
    : fRecord(record), fArgument(engineArgument) {}

VEngine::~VEngine() = default;

void SetEngineFactory(EngineFactory factory) { gFactory = factory; }

VEngine* NewEngine(const VLibraryInitRecord* record, intptr_t engineArgument) {
  return gFactory != nullptr ? gFactory(record, engineArgument) : new VEngine(record, engineArgument);
}

}  // namespace oldmosa
