// Text-engine services: the default keeps the frames' state and has no temporary file.
#include "core/text/TextEngineServices.h"

namespace oldmosa {

namespace {

class VNoTextEngine : public VTextEngineServices {
 public:
  void InitTextEngine(int32_t version) override {
    if (fFrames) return;
    fFrames = true;
    fVersion = version;
  }
  void ReleaseTextEngine() override {
    fFrames = false;
    fVersion = 0;
  }
  void ReleaseTextEngineFiles() override {}

  bool fFrames = false;
  int32_t fVersion = 0;
};

VNoTextEngine gNone;
VTextEngineServices* gServices = nullptr;

}  // namespace

VTextEngineServices& GetTextEngineServices() { return gServices != nullptr ? *gServices : gNone; }
void SetTextEngineServices(VTextEngineServices* services) { gServices = services; }

void InitTextEngine(int32_t version) { GetTextEngineServices().InitTextEngine(version); }
void ReleaseTextEngine() { GetTextEngineServices().ReleaseTextEngine(); }
void ReleaseTextEngineFiles() { GetTextEngineServices().ReleaseTextEngineFiles(); }

bool TextEngineFramesExist() { return gNone.fFrames; }
int32_t GetTextEngineVersion() { return gNone.fVersion; }

}  // namespace oldmosa
