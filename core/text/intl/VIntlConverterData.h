// Converter data of one converter index: the four code-page tables and their routines.
//
// Converter file ("UCVT", big-endian), 44-byte header:
//   0 signature "UCVT", 4 unused, 8 converter index, 12/16/20/24 offsets of the
//   Mac->UTF-16, UTF-16->Mac, Windows->UTF-16 and UTF-16->Windows tables, 28..43 unused.
// Every table starts with 12 bytes; the format word (1 single-byte, 2 two-byte) sits at
// byte 8 of the UTF-16->Mac table and governs all four.
//   format 1: bytes->UTF-16 = 256 x u16 at 12;  UTF-16->bytes = 65536 bytes at 12 (0 = none)
//   format 2: bytes->UTF-16 = 256 lead flags at 12, 256 unused, 65536 x u16 at 524 (by code);
//             UTF-16->bytes = 65536 x u16 at 12 (0 none, 1..255 one byte, else high, low)
// Resource tables 'macu' 'umac' 'winu' 'uwin' (host byte order):
//   bytes->UTF-16: N (max bytes per char); N = 1: 256 values follow;
//                  N > 1: C entries from byte 4: value, byte field of N rounded up to even
//   UTF-16->bytes: N, R ranges from byte 4: first, last, one byte field per unit
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VObject.h"

namespace oldmosa {

// Converts one character at src (which never passes srcEnd) and advances both cursors.
using IntlBytesToUniProc = void (*)(const uint8_t* table, const uint8_t*& src, const uint8_t* srcEnd,
                                    char16_t*& dst);
// Converts one UTF-16 unit and advances both cursors (the caller leaves room for the longest output).
using IntlUniToBytesProc = void (*)(const uint8_t* table, const char16_t*& src, uint8_t*& dst);

void SingleByteToUni(const uint8_t* table, const uint8_t*& src, const uint8_t* srcEnd, char16_t*& dst);
void DoubleByteToUni(const uint8_t* table, const uint8_t*& src, const uint8_t* srcEnd, char16_t*& dst);
void TableBytesToUni(const uint8_t* table, const uint8_t*& src, const uint8_t* srcEnd, char16_t*& dst);
void UniToSingleByte(const uint8_t* table, const char16_t*& src, uint8_t*& dst);
void UniToDoubleByte(const uint8_t* table, const char16_t*& src, uint8_t*& dst);
void UniToTableBytes(const uint8_t* table, const char16_t*& src, uint8_t*& dst);

// Converter index 0..16 of a language identifier, -1 when it has none.
int32_t LcidToConverterIndex(int32_t lcid);

constexpr int32_t kIntlConverterCount = 17;
constexpr int32_t kIntlMaxTableBytes = 8;  // longest byte sequence a resource table may hold

class VIntlConverterData : public mosa::IRefCountable {
public:
  enum Table { kMacToUni = 0, kUniToMac = 1, kUniToWin = 2, kWinToUni = 3 };

  // Loads the tables of the index: a converter file first, else the resource tables.
  explicit VIntlConverterData(int32_t index);
  ~VIntlConverterData() override;
  VIntlConverterData(const VIntlConverterData&) = delete;
  VIntlConverterData& operator=(const VIntlConverterData&) = delete;

  // Path of the converter file for the index, searched in "Resources" then "Zk Extensions"; empty when none.
  static std::string FindConverterFile(int32_t index);

  bool IsDoubleByte() const;
  bool IsSingleByte() const;
  // Largest number of bytes one UTF-16 unit converts to (line separators aside).
  int32_t MaxBytesPerUnit() const;
  const uint8_t* GetTable(Table t) const { return fTables[t]; }
  IntlBytesToUniProc GetBytesToUniProc() const;
  IntlUniToBytesProc GetUniToBytesProc() const;
  // For a single-byte table: UTF-16 of each byte (kMacToUni, kWinToUni), as the table's routine
  // converts it; null otherwise.
  const char16_t* GetSingleByteMap(Table t) const;
  // For a single-byte converter file: the byte of each UTF-16 unit, 0 where none (kUniToMac,
  // kUniToWin); null otherwise.
  const uint8_t* GetUnitByteMap(Table t) const;

  bool fFromResources = false;
  bool fFromFile = false;
  int16_t fFormat = 0;
  int32_t fIndex = -1;
  const uint8_t* fTables[4] = {};
  const uint8_t* fMacLeadBytes = nullptr;
  const uint8_t* fWinLeadBytes = nullptr;

private:
  bool LoadConverterFile(const std::string& path);
  void LoadConverterResources();
  void UnmapFile();
  void MakeSingleByteMaps();

  void* fMapAddress;
  size_t fMapLength = 0;
  int fMapFd = -1;
  std::vector<uint8_t> fResourceCopies[4];
  char16_t fSingleByteMaps[2][256] = {};  // Mac, Windows
  bool fHasSingleByteMap[2] = {};
};

// Checks the layout of a resource table; false when a count or length does not fit.
bool IsValidBytesToUniResource(const std::vector<uint8_t>& t);
bool IsValidUniToBytesResource(const std::vector<uint8_t>& t);

}  // namespace oldmosa
