// The connection layer's state (nothing connects yet).
#include "server/clientserver/ConnectionLayer.h"

namespace {
bool gOpen = false;
int32_t gTimeout = 60;
}  // namespace

bool InitConnectionLayer(uint32_t) {
  gOpen = true;
  return true;
}

void CloseConnectionLayer() { gOpen = false; }

bool IsConnectionLayerOpen() { return gOpen; }

void SetConnectionTimeout(int32_t seconds) { gTimeout = seconds < 1 ? 1 : seconds; }

int32_t GetConnectionTimeout() { return gTimeout; }
