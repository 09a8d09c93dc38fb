// Key code tables.
#include "core/base/memory/KeyCodes.h"

#include <cstddef>

#include "platform/mac/script/ScriptManager.h"
#include "platform/mac/script/TextInputSources.h"

namespace oldmosa {

namespace {

struct KeyPair {
  int16_t from;
  int16_t to;
};

constexpr KeyPair kVirtualKeys[] = {
    {18, 49},   {19, 50},   {20, 51},   {21, 52},   {22, 54},   {23, 53},   {25, 57},
    {26, 55},   {28, 56},   {29, 48},   {36, 13},   {48, 9},    {49, 32},   {44, 61},
    {51, 149},  {117, 150}, {53, 153},  {52, 152},  {76, 152},  {65, 46},   {67, 42},
    {69, 43},   {75, 47},   {78, 45},   {82, 128},  {83, 129},  {84, 130},  {85, 131},
    {86, 132},  {87, 133},  {88, 134},  {89, 135},  {91, 136},  {92, 137},  {115, 138},
    {119, 139}, {116, 140}, {121, 141}, {123, 142}, {124, 143}, {126, 144}, {125, 145},
    {114, 154}, {105, 155}, {107, 156}, {113, 157}, {122, 158}, {120, 159}, {99, 160},
    {118, 161}, {96, 162},  {97, 163},  {98, 164},  {100, 165}, {101, 166}, {109, 167},
    {103, 168}, {111, 169},
};

constexpr KeyPair kKeyNames[] = {
    {9, 30},    {13, 37},   {32, 31},   {138, 22},  {139, 23},  {140, 24},  {141, 25},
    {142, 26},  {143, 27},  {144, 28},  {145, 29},  {149, 33},  {150, 21},  {152, 34},
    {153, 35},  {154, 20},  {155, 17},  {156, 18},  {157, 19},
};

constexpr KeyPair kCharNames[] = {
    {3, 34}, {8, 37}, {9, 30}, {13, 37}, {27, 35}, {28, 26}, {29, 27}, {30, 28}, {31, 29}, {32, 31},
};

template <size_t N>
int16_t Lookup(const KeyPair (&table)[N], int16_t from) {
  for (const KeyPair& p : table)
    if (p.from == from) return p.to;
  return 0;
}

}  // namespace

int16_t MacKeyCodeToKey(int16_t virtualKeyCode) {
  int16_t code = int16_t(virtualKeyCode & 0x7F);
  int16_t key = Lookup(kVirtualKeys, code);
  if (key != 0) return key;
  // Other keys: the shifted character of the current keyboard layout, when a digit or a capital.
  uint32_t state = 0;
  uint32_t c = KeyTranslate(GetScriptManagerVariable(smKCHRCache), uint16_t(code | 0x200), &state) & 0xFF;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return int16_t(c);
  return 0;
}

int16_t KeyToNameIndex(int16_t key) {
  if (key >= 158 && key <= 169) return int16_t(key - 153);
  return Lookup(kKeyNames, key);
}

int16_t CharToNameIndex(uint16_t character) { return Lookup(kCharNames, int16_t(character & 0xFF)); }

int16_t HexDigitValue(uint16_t character) {
  if (character >= '0' && character <= '9') return int16_t(character - '0');
  if (character >= 'A' && character <= 'F') return int16_t(character - 'A' + 10);
  if (character >= 'a' && character <= 'f') return int16_t(character - 'a' + 10);
  return -1;
}

}  // namespace oldmosa
