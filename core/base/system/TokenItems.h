// Items of tokenised language code: 262 bytes, a kind byte, a second byte and a payload whose
// layout depends on the kind.
#pragma once

#include <cstdint>

namespace oldmosa {

constexpr int32_t kTokenItemSize = 262;

// Copies the two first bytes, then the payload the kind uses (the rest of the destination is
// left as it was). Counts and string lengths are kept within the item.
void CopyTokenItem(const uint8_t* source, uint8_t* destination);

}  // namespace oldmosa
