// Stored forms of trees: the tree record ("TREE", version, bag stream) and the older list form.
//
// Tree record, every number big-endian:
//   offset 0  4 bytes  tag 'TREE' (0x54524545)
//   offset 4  4 bytes  version, 1
//   offset 8  4 bytes  n, byte length of the bag stream
//   offset 12 n bytes  the tree bag in the framework's bag stream form
//
// Older list form (read only, big-endian): in a BLOB a tag 'BLLS' (or byte-reversed) first;
// a 44-byte header (offset 32: 32-bit icon, 37: editable byte, 38: 16-bit line height); then
// the top-level item list: entries of a 16-bit marker (0 ends the list) and a 50-byte item
// (0: icon id, 4: reference, 8: style byte, 9: editable byte, 10: 36-byte length-prefixed
// text, 46: sub-list follows, 47: long text follows, 48: unused), then the long text as a
// length-prefixed string when byte 47 is set, then the sub-list when byte 46 is set.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"

namespace oldmosa {

struct CHandleBuffer;
class VTree;
class VZkDatabase;

constexpr uint32_t kTreeRecordTag = 0x54524545;  // 'TREE'
constexpr int32_t kTreeRecordVersion = 1;
constexpr uint32_t kLegacyListTag = 0x424C4C53;
constexpr uint32_t kLegacyListTagSwapped = 0x534C4C42;
constexpr int32_t kLegacyHeaderSize = 44;
constexpr int32_t kLegacyItemSize = 50;
// Older lists nested deeper than this are cut there (the rest reads as a read error).
constexpr int32_t kLegacyMaxDepth = 256;

int16_t WriteTreeHeader(CHandleBuffer& buffer);
int16_t WriteTreeBag(CHandleBuffer& buffer, VTree* tree);
// A new handle (the caller's) trimmed to the record, or null on failure.
int16_t SaveTreeToHandle(VTree* tree, Handle& handle);

// The version when the next 4 bytes are the tag (byte-reversed: swapping turns over), else 0.
int32_t ReadTreeHeader(CHandleBuffer& reader);
// A new tree (one reference) or null for a length of 0 or less.
VTree* ReadTreeBag(CHandleBuffer& reader, VZkDatabase* context);
// A new tree or null when the header cannot be read; the tag is read by the caller.
VTree* ReadLegacyList(CHandleBuffer& reader, VZkDatabase* context);
// The tree of one list level, null when it has no item; error receives a read error.
VTree* ReadLegacyItems(CHandleBuffer& reader, int16_t& error, VZkDatabase* context);
// Rewrites an older-form list (no tag) in place as a tree record.
bool ConvertLegacyListHandle(Handle handle);

}  // namespace oldmosa
