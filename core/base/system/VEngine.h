// The older library's single engine object as the core classes need it: made at library
// start-up from the initialisation record and the engine argument, destroyed at shutdown.
// The views layer derives its engine from this class; its services reach the host through the
// call-back entries that start-up installs (values/EngineHostLink.h).
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

struct VLibraryInitRecord;

class VEngine : public VObject {
 public:
  VEngine(const VLibraryInitRecord* record, intptr_t engineArgument);
  ~VEngine() override;

  const VLibraryInitRecord* GetInitRecord() const { return fRecord; }
  intptr_t GetEngineArgument() const { return fArgument; }

 private:
  const VLibraryInitRecord* fRecord;  // the application's, not owned
  intptr_t fArgument;
};

// The engine (null before start-up and after shutdown).
extern VEngine* gEngine;

// Makes the engine: a VEngine unless the views layer installed its own maker.
using EngineFactory = VEngine* (*)(const VLibraryInitRecord* record, intptr_t engineArgument);
void SetEngineFactory(EngineFactory factory);
VEngine* NewEngine(const VLibraryInitRecord* record, intptr_t engineArgument);

}  // namespace oldmosa
