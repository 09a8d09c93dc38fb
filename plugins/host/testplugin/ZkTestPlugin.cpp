// The test plug-in that the test build puts into the package's "Plugins" folder, built on the
// older library: command 1 doubles its long parameter, command 2 returns a text.
#include "plugins/api/older/OlderPluginAPI.h"

void PluginMain(int32_t selector, PA_CallParams* params) {
  switch (selector) {
    case 1:
      PA_ReturnLong(params, PA_GetLongParameter(params, 1) * 2);
      break;
    case 2: {
      static const char kText[] = "text of the test plug-in";
      PA_ReturnText(params, kText, int32_t(sizeof(kText) - 1));
      break;
    }
    default:
      break;
  }
}
