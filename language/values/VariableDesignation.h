// Variable designations written as text ("$i", "<>total", "count{3}") read into pointer records.
#pragma once

#include <cstdint>
#include <string>

#include "language/values/LanguageContext.h"
#include "language/values/PointerRecord.h"

// Code of a malformed element index.
constexpr int16_t kDesignationBadIndex = 77;

// Reads an optional scope prefix ("$" local 0, "<>" or U+25CA interprocess 2, none process 1),
// the name up to "{" and an optional decimal index closed by "}" (none: -1); the context writes
// the reference. 0, or 77 with the record cleared when the index is malformed. An empty name
// or a refused reference clears the record and answers 0.
int16_t ParseVariableDesignation(ILanguageValueContext& context, const std::u16string& text, PointerRecord& out);

// Clears the pointer kind byte and the first three 16-bit words.
void ClearDesignationRecord(PointerRecord& out);
