// Error codes are constexpr; this unit anchors the shared library.
#include "platform/mosa/core/VErrorCode.h"
