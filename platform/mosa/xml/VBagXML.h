// Value bags read from their XML form: one nested bag per element, its attributes as values.
#pragma once

#include <string>

#include "platform/mosa/core/VValueBag.h"

namespace mosa {

// Larger documents are refused.
constexpr int64_t kMaxBagXMLBytes = 16 * 1024 * 1024;

// The bag of the root element (new, retained), or null when the bytes are not well-formed XML,
// are too large, or the root element is not rootName (any root when rootName is empty).
// External entities and DTDs are never loaded.
VValueBag* ReadBagFromXML(const std::string& bytes, const std::string& rootName, std::string* outRootName = nullptr);

}  // namespace mosa
