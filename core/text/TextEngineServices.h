// What the library asks of the text-editing layer at start-up and shutdown: its shared frames
// and its temporary file. The text layer installs its implementation; the default one only
// keeps the state, as a headless program without text editing needs.
#pragma once

#include <cstdint>

namespace oldmosa {

class VTextEngineServices {
 public:
  virtual ~VTextEngineServices() = default;
  // Creates the shared frames once (version: QuickTime's, or the menu attributes).
  virtual void InitTextEngine(int32_t version) = 0;
  // Destroys the shared frames.
  virtual void ReleaseTextEngine() = 0;
  // Closes and deletes the temporary file and releases the shared objects.
  virtual void ReleaseTextEngineFiles() = 0;
};

// The installed services (never null: the default one when none is installed).
VTextEngineServices& GetTextEngineServices();
// Null puts the default back. Not owned.
void SetTextEngineServices(VTextEngineServices* services);

void InitTextEngine(int32_t version);
void ReleaseTextEngine();
void ReleaseTextEngineFiles();

// State of the default services: whether the frames exist, and the version they were made with.
bool TextEngineFramesExist();
int32_t GetTextEngineVersion();

}  // namespace oldmosa
