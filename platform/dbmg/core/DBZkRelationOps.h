// Related-record lists filled by the relate calls.
#pragma once

#include <vector>

#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkEngine.h"

namespace dbmg {

// Per-table flags of the relate calls.
constexpr uint8_t kRelateReadOnly = 0;
constexpr uint8_t kRelateLoadLocked = 1;
constexpr uint8_t kRelateSkip = 255;

// Releases the records and selections of a list filled by RelateOne/RelateMany, and empties it.
void DBZkReleaseRelatedRecords(std::vector<DBZkRelatedRecord>* list);

}  // namespace dbmg
