#include "language/runtime/CodeGenerator.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "language/runtime/CommandCalls.h"
#include "language/values/ValueText.h"
#include "language/values/constants/Constants.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

InternalResourceReader gInternalResourceReader = nullptr;

std::mutex gCacheLock;
std::map<int32_t, mosa::VString> gConstantNames;  // constant group 48
std::map<int32_t, mosa::VString> gListStrings;    // string list 42

constexpr int16_t kGeneratorConstantGroup = 48;
constexpr int16_t kGeneratorStringList = 42;
constexpr int32_t kStringPieceLength = 80;

void WriteUnits(mosa::VPtrStream& stream, const mosa::VString& text) {
  if (!stream.IsWriting()) stream.OpenWriting();
  for (UniChar unit : text.View()) {
    stream.PutByte(uint8_t(unit & 0xFF));
    stream.PutByte(uint8_t(unit >> 8));
  }
}

void AppendListString(VCodeGenerator& generator, uint32_t type, int16_t list, int32_t item,
                      std::map<int32_t, mosa::VString>& cache) {
  mosa::VString text;
  {
    std::lock_guard<std::mutex> lock(gCacheLock);
    auto found = cache.find(item);
    if (found != cache.end()) {
      text = found->second;
    } else {
      uint8_t pstring[256] = {0};
      if (item >= INT16_MIN && item <= INT16_MAX && GetResourceListString(type, list, int16_t(item), pstring)) {
        BytesToVString(pstring + 1, pstring[0], text);
      }
      cache[item] = text;  // a missing item is remembered as empty
    }
  }
  generator.AppendText(text);
}

}  // namespace

void SetInternalResourceReader(InternalResourceReader reader) { gInternalResourceReader = reader; }

void ClearCodeGeneratorCaches() {
  std::lock_guard<std::mutex> lock(gCacheLock);
  gConstantNames.clear();
  gListStrings.clear();
}

bool GetResourceListString(uint32_t type, int16_t list, int16_t item, uint8_t* out) {
  out[0] = 0;
  if (type == kConstantsListType) {
    VZkConstantsManager* manager = VZkConstantsManager::Get();
    mosa::VString name;
    if (manager == nullptr || !manager->GetConstantNameByNumber(list, item, name)) return false;
    std::string bytes;
    if (!name.ToBlock(bytes, mosa::VTC_MacOSAnsi)) return false;
    const size_t length = std::min<size_t>(bytes.size(), 255);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, bytes.data(), length);
    return true;
  }
  if (gInternalResourceReader == nullptr || item < 1) return false;
  Handle resource = gInternalResourceReader(type, list);
  if (resource == nullptr) return false;
  bool found = false;
  {
    zk::BoundedReader reader(*resource, size_t(GetHandleSize(resource)));
    const auto count = int16_t(reader.BE16());
    if (reader.ok() && count >= item) {
      for (int16_t i = 1; i < item && reader.ok(); ++i) reader.Skip(reader.U8());
      const uint8_t length = reader.U8();
      if (reader.ok() && reader.CopyTo(out + 1, length)) {
        out[0] = length;
        found = true;
      }
    }
  }
  DisposeHandle(resource);
  return found;
}

void VCodeGenerator::EndLine() { WriteUnits(fStream, mosa::VString(u"\r")); }

void VCodeGenerator::AppendCString(const char* text) {
  mosa::VString converted;
  if (text != nullptr) BytesToVString(text, int32_t(std::strlen(text)), converted);
  WriteUnits(fStream, converted);
}

void VCodeGenerator::AppendText(const mosa::VString& text, int32_t maximum) {
  if (maximum <= 0 || text.GetLength() <= maximum) {
    WriteUnits(fStream, text);
    return;
  }
  const std::u16string_view units = text.View();
  for (size_t start = 0; start < units.size(); start += size_t(maximum)) {
    if (start > 0) WriteUnits(fStream, mosa::VString(u"\"+\""));
    WriteUnits(fStream, mosa::VString(units.substr(start, size_t(maximum))));
  }
}

void VCodeGenerator::AppendLong(int32_t value) {
  mosa::VString text;
  text.AppendLong(value);
  WriteUnits(fStream, text);
}

void VCodeGenerator::AppendCommandName(int32_t command) { WriteUnits(fStream, GetCommandName(command)); }

void VCodeGenerator::AppendCommandLine(int32_t command, int32_t count, const char* const* arguments) {
  AppendCommandName(command);
  if (count > 0) {
    AppendCString("(");
    for (int32_t i = 0; i < count; ++i) {
      if (arguments != nullptr && arguments[i] != nullptr) AppendCString(arguments[i]);
      if (i + 1 < count) AppendCString(";");
    }
    AppendCString(")");
  }
  EndLine();
}

void VCodeGenerator::AppendAssignmentLine(const char* target, int32_t command, int32_t count,
                                          const char* const* arguments) {
  AppendCString(target);
  AppendCString(":=");
  AppendCommandLine(command, count, arguments);
}

void VCodeGenerator::AppendStringAssignment(const char* target, const mosa::VString& text) {
  AppendCString(target);
  AppendCString(":=\"");
  AppendText(text, kStringPieceLength);
  AppendCString("\"");
  EndLine();
}

void VCodeGenerator::AppendComment(const char* text) {
  AppendCString("// ");
  AppendCString(text);
  EndLine();
}

void VCodeGenerator::AppendConstantName(int32_t n) {
  AppendListString(*this, kConstantsListType, kGeneratorConstantGroup, n, gConstantNames);
}

void VCodeGenerator::AppendIndexedString(int32_t n) {
  AppendListString(*this, kStringListType, kGeneratorStringList, n, gListStrings);
}

mosa::VString VCodeGenerator::GetText() const {
  const auto* bytes = static_cast<const uint8_t*>(fStream.GetDataPtr());
  const int64_t size = fStream.GetDataSize();
  std::u16string units;
  for (int64_t i = 0; i + 1 < size; i += 2) units += char16_t(bytes[i] | (bytes[i + 1] << 8));
  return mosa::VString(std::u16string_view(units));
}
