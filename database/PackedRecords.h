// Packed records: a self-contained image of one record's field values in a memory handle, made
// from a table context's current record and loaded into its current record or a new one.
//
// Layout: version word 2, then for each non-null field its 16-bit number and its value with its
// kind (the framework's stream form), then the end word 0; in the writer's byte order (a first
// word of 512 is the same layout swapped).
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"

class VDBTableContext;

// 0, or -3 without table context or current record, or when the stream fails. The caller
// disposes of the handle.
int16_t MakePackedRecord(VDBTableContext* context, Handle* out);

// Reads at most length bytes of the handle. 0; -4 when there is no record to fill or the image
// cannot be read (the record is then left unchanged); or the status of the field store that
// failed, with that field's language type in fieldType (12 otherwise).
int16_t LoadPackedRecord(VDBTableContext* context, Handle image, int64_t length, bool newRecord,
                         uint8_t* fieldType);
