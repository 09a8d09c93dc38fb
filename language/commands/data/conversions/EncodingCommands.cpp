// Character-set conversions, regular-expression matching and identifiers.
#include <unicode/ubrk.h>
#include <unicode/uregex.h>

#include <cstring>
#include <string>
#include <vector>

#include "language/commands/data/conversions/DataCommands.h"
#include "language/runtime/CommandCalls.h"
#include "platform/mosa/core/VTextConverters.h"
#include "platform/mosa/core/VUUID.h"

namespace {

constexpr int16_t kErrNoCharSet = -10512;

// The pattern compiled last on this thread, kept for the next call with the same pattern.
struct EncodingRegexCache {
  std::u16string pattern;
  URegularExpression* regex = nullptr;
  int64_t compilations = 0;
  ~EncodingRegexCache() {
    if (regex != nullptr) uregex_close(regex);
  }
};
thread_local EncodingRegexCache gEncodingRegex;

URegularExpression* EncodingRegexFor(const mosa::VString& pattern) {
  EncodingRegexCache& cache = gEncodingRegex;
  if (cache.regex != nullptr && cache.pattern == pattern.View()) return cache.regex;
  if (cache.regex != nullptr) uregex_close(cache.regex);
  cache.regex = nullptr;
  cache.pattern.assign(pattern.View());
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse;
  cache.regex = uregex_open(reinterpret_cast<const UChar*>(pattern.GetCPointer()), pattern.GetLength(), 0, &parse, &status);
  ++cache.compilations;
  if (U_FAILURE(status)) {
    if (cache.regex != nullptr) uregex_close(cache.regex);
    cache.regex = nullptr;
  }
  return cache.regex;
}

void EncodingTextToBlob(CommandCallBlock& call) {
  mosa::VString text;
  call.GetTextParameter(1, text);
  if (text.IsEmpty()) {
    call.SetBlobParameterFromBytes(3, nullptr, 0);
    call.SetOKVariable(false);
    return;
  }
  const mosa::CharSet cs = GetCharSetParameter(call, 2);
  if (cs == mosa::VTC_UNKNOWN) {
    mosa::VString name;
    // The memory-address form reads no memory: an empty BLOB.
    if (!(call.IsTextParameter(2) && call.GetTextParameter(2, name) && name.EqualToUSASCIICString("com.zk.memory_address")))
      call.RaiseError(kErrNoCharSet);
    call.SetBlobParameterFromBytes(3, nullptr, 0);
    call.SetOKVariable(false);
    return;
  }
  std::string bytes;
  const bool ok = mosa::VTextConverters::ConvertFromVString(text, cs, bytes);
  call.SetBlobParameterFromBytes(3, bytes.data(), int32_t(bytes.size()));
  call.SetOKVariable(ok);
}

void EncodingBlobToText(CommandCallBlock& call) {
  std::vector<uint8_t> bytes;
  {
    VDataSource_blob_link blob(call, 1, true);
    const int32_t size = blob.GetSize();
    if (size > 0) {
      bytes.resize(size_t(size));
      if (blob.ReadBytes(0, bytes.data(), size) != 0) bytes.clear();
    }
  }
  if (bytes.empty()) {
    call.SetOKVariable(false);
    call.SetTextResult(mosa::VString());
    return;
  }
  mosa::CharSet cs = GetCharSetParameter(call, 2);
  if (cs == mosa::VTC_UNKNOWN) {
    call.RaiseError(kErrNoCharSet);  // value bags: not built yet
    call.SetOKVariable(false);
    call.SetTextResult(mosa::VString());
    return;
  }
  size_t skip = 0;
  mosa::CharSet announced = mosa::VTC_UNKNOWN;
  size_t bomSize = 0;
  if (mosa::VTextConverters::ParseBOM(bytes.data(), bytes.size(), announced, bomSize)) {
    cs = announced;
    skip = bomSize;
  }
  mosa::VString text;
  const bool ok = mosa::VTextConverters::ConvertToVString(bytes.data() + skip, bytes.size() - skip, cs, text);
  call.SetOKVariable(ok);
  call.SetTextResult(text);
}

// Writes the groups' starts or lengths to an output parameter: an array of g + 1 elements, or a
// variable receiving group 0; empty (or 0) without a match.
void EncodingWriteGroups(CommandCallBlock& call, int32_t n, const std::vector<int32_t>& values) {
  if (n == 0) return;
  const uint8_t kind = call.GetParameterKind(n);
  if (IsArrayValueKind(kind) || kind == kValueUndefined) {
    if (kind != kValueUndefined || values.size() > 1) {
      VDataSource_array_link array(call, n);
      const int32_t groups = values.empty() ? 0 : int32_t(values.size()) - 1;
      if (!array.Resize(groups, kValueLongArray, 0, false)) return;
      for (size_t i = 0; i < values.size(); ++i) array.SetLongElement(int32_t(i), values[i]);
      array.Flush();
      return;
    }
  }
  call.SetLongParameter(n, values.empty() ? 0 : values[0]);
}

void EncodingMatch(CommandCallBlock& call) {
  mosa::VString pattern, text;
  call.GetTextParameter(1, pattern);
  call.GetTextParameter(2, text);
  int32_t start = 1, positionOut = 0, lengthOut = 0;
  bool anchored = call.count == 2;
  if (call.count >= 3) {
    start = call.GetLongParameter(3);
    if (call.count >= 4) {
      if (IsStarParameter(call, 4)) {
        anchored = true;
      } else {
        positionOut = 4;
        if (call.count >= 5) {
          if (IsStarParameter(call, 5)) anchored = true;
          else {
            lengthOut = 5;
            anchored = call.count >= 6 && IsStarParameter(call, 6);
          }
        }
      }
    }
  }
  bool matched = false;
  std::vector<int32_t> starts, lengths;
  URegularExpression* regex = EncodingRegexFor(pattern);
  if (regex != nullptr && start >= 1 && start <= text.GetLength() + 1) {
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(regex, reinterpret_cast<const UChar*>(text.GetCPointer()), text.GetLength(), &status);
    bool found = false;
    if (anchored) {
      uregex_setRegion(regex, start - 1, text.GetLength(), &status);
      found = U_SUCCESS(status) && uregex_lookingAt(regex, -1, &status);
    } else {
      found = U_SUCCESS(status) && uregex_find(regex, start - 1, &status);
    }
    if (found && U_SUCCESS(status)) {
      const int32_t groups = uregex_groupCount(regex, &status);
      for (int32_t g = 0; g <= groups && U_SUCCESS(status); ++g) {
        const int32_t b = uregex_start(regex, g, &status), e = uregex_end(regex, g, &status);
        starts.push_back(b < 0 ? 0 : b + 1);
        lengths.push_back(b < 0 ? 0 : e - b);
      }
      matched = U_SUCCESS(status);
      if (call.count == 2) matched = matched && lengths[0] == text.GetLength();
    }
    uregex_setText(regex, u"", 0, &status);
  }
  if (!matched) {
    starts.clear();
    lengths.clear();
  }
  EncodingWriteGroups(call, positionOut, starts);
  EncodingWriteGroups(call, lengthOut, lengths);
  call.SetBooleanResult(matched);
}

// The words of a text into a text array; with the star each word once.
void EncodingWords(CommandCallBlock& call) {
  mosa::VString text;
  call.GetTextParameter(1, text);
  const bool distinct = call.count >= 3 && IsStarParameter(call, 3);
  VDataSource_array_link array(call, 2);
  if (!array.Resize(0, kValueText, 0, true)) return;
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* words = ubrk_open(UBRK_WORD, nullptr, reinterpret_cast<const UChar*>(text.GetCPointer()),
                                    text.GetLength(), &status);
  if (U_FAILURE(status)) return;
  int32_t start = ubrk_first(words);
  for (int32_t end = ubrk_next(words); end != UBRK_DONE; start = end, end = ubrk_next(words)) {
    if (ubrk_getRuleStatus(words) == UBRK_WORD_NONE) continue;  // spaces and punctuation
    mosa::VString word(text.GetCPointer() + start, size_t(end - start));
    if (distinct) {
      int32_t found = -1;
      array.FindTextElement(word, 1, found);
      if (found > 0) continue;
    }
    if (array.AppendText(word) != kSourceOK) break;
  }
  ubrk_close(words);
  array.Flush();
}

void EncodingUUID(CommandCallBlock& call) {
  mosa::VUUID id(true);
  mosa::VString text;
  id.GetString(text);
  call.SetTextResult(text);
}

}  // namespace

mosa::CharSet GetCharSetParameter(const CommandCallBlock& call, int32_t n) {
  if (call.IsNumericParameter(n)) {
    const int32_t number = call.GetLongParameter(n);
    mosa::CharSet cs = mosa::VTextConverters::GetCharSetFromMIBEnum(number);
    if (cs != mosa::VTC_UNKNOWN) return cs;
    const int32_t mib = mosa::VTextConverters::GetMIBEnumFromCharSet(mosa::CharSet(number));
    if (mib != 0) return mosa::VTextConverters::GetCharSetFromMIBEnum(mib);
    return mosa::CharSet(number);
  }
  mosa::VString name;
  if (!call.GetTextParameter(n, name)) return mosa::VTC_UNKNOWN;
  return mosa::VTextConverters::GetCharSetFromName(name);
}

int64_t CountPatternCompilations() { return gEncodingRegex.compilations; }

bool RunEncodingCommand(CommandCallBlock& call) {
  switch (call.number) {
    case 1011: EncodingTextToBlob(call); return true;
    case 1012: EncodingBlobToText(call); return true;
    case 1019: EncodingMatch(call); return true;
    case 1066: EncodingUUID(call); return true;
    case 1141: EncodingWords(call); return true;
    default: return false;
  }
}
