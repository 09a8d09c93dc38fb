// Length-prefixed Mac Roman strings of the toolbox calls, to and from UTF-16.
#pragma once

#include <string>

#include "platform/mac/MacTypes.h"

namespace mac {

std::u16string FromPascal(ConstStr255Param s);
// Writes at most 255 bytes; characters without a Mac Roman form become '?'.
void ToPascal(const std::u16string& text, Str255 out);

}  // namespace mac
