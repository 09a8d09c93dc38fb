// Whether a port draws through a buffer that must be flushed: window ports do, off-screen
// worlds do not.
#pragma once

#include "platform/mac/quickdraw/QuickDraw.h"

Boolean QDIsPortBuffered(CGrafPtr port);
