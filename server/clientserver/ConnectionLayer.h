// The older connection layer between clients and servers.
// Stand-in: nothing connects yet; opening the layer does nothing and answers success, and the
// time-out option is only kept.
#pragma once

#include <cstdint>

// Opens the layer for the program's version word; true.
bool InitConnectionLayer(uint32_t versionWord);
void CloseConnectionLayer();
bool IsConnectionLayerOpen();
// The connections' time-out in seconds (values below 1 count as 1).
void SetConnectionTimeout(int32_t seconds);
int32_t GetConnectionTimeout();
