// A recording host for the older library's tests: the call-back records each call (selector,
// the block before and after) and serves handles, string and text conversions, host
// information, variables by name and clearing cells; a test scripts any selector's answer.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugins/api/PluginApiTypes.h"

class FakeOlderHost {
 public:
  struct Call {
    int16_t selector;  // as sent (negative)
    PluginCallBlock in;
    PluginCallBlock out;
  };

  FakeOlderHost() { sCurrent = this; }
  ~FakeOlderHost() {
    for (auto& [h, size] : fSizes) {
      std::free(*h);
      delete h;
    }
    sCurrent = nullptr;
  }

  static int16_t CallBack(int16_t selector, PluginCallBlock* block) {
    Call call{selector, *block, {}};
    sCurrent->Serve(int16_t(-selector), *block);
    call.out = *block;
    sCurrent->calls.push_back(call);
    return 0;
  }

  // Host handles: a master pointer to malloc'd bytes.
  PA_Handle NewHandle(int32_t size, const void* bytes = nullptr) {
    auto h = new char*(static_cast<char*>(std::malloc(size_t(size) + 1)));
    if (bytes != nullptr) std::memcpy(*h, bytes, size_t(size));
    fSizes[h] = size;
    return h;
  }
  bool IsLive(PA_Handle h) const { return fSizes.count(h) != 0; }
  int32_t SizeOf(PA_Handle h) const { return fSizes.at(h); }
  std::string Bytes(PA_Handle h) const { return std::string(*h, size_t(fSizes.at(h))); }
  size_t LiveHandles() const { return fSizes.size(); }

  std::vector<Call> CallsOf(int16_t positiveSelector) const {
    std::vector<Call> found;
    for (const Call& c : calls)
      if (c.selector == -positiveSelector) found.push_back(c);
    return found;
  }

  std::vector<Call> calls;
  std::map<int16_t, std::function<void(PluginCallBlock&)>> answers;  // by positive selector
  bool compiled = false;
  std::map<std::string, ValueCell> processVariables, interprocessVariables;
  std::vector<const void*> clearedCells;
  int unknownDisposes = 0;

  // Mac 0x8E (e acute) is ANSI 0xE9; every other byte is the same in both sets.
  static uint8_t MacToAnsi(uint8_t c) { return c == 0x8E ? 0xE9 : c; }
  static uint8_t AnsiToMac(uint8_t c) { return c == 0xE9 ? 0x8E : c; }

 private:
  static inline FakeOlderHost* sCurrent = nullptr;

  void Dispose(PA_Handle h) {
    auto it = fSizes.find(h);
    if (it == fSizes.end()) {
      ++unknownDisposes;
      return;
    }
    std::free(*h);
    delete h;
    fSizes.erase(it);
  }

  void Resize(PA_Handle h, int32_t size) {
    *h = static_cast<char*>(std::realloc(*h, size_t(size) + 1));
    fSizes[h] = size;
  }

  void Serve(int16_t selector, PluginCallBlock& b) {
    auto scripted = answers.find(selector);
    if (scripted != answers.end()) {
      scripted->second(b);
      return;
    }
    auto handle = reinterpret_cast<PA_Handle>(b.handle);
    switch (selector) {
      case 434:
        switch (b.param1) {
          case 1: b.handle = reinterpret_cast<intptr_t>(NewHandle(int32_t(b.param2))); break;
          case 2: Dispose(handle); break;
          case 3: Resize(handle, int32_t(b.param2)); break;
          case 4: b.param2 = fSizes.at(handle); break;
          case 5: b.param3 = reinterpret_cast<intptr_t>(*handle); break;
          default: break;
        }
        break;
      case 424: Convert(b); break;
      case 56: b.param1 = compiled ? (1 << 27) : 0; b.param2 = 0x1100; break;
      case 19: case 125: case 20: case 126: {
        auto& table = selector == 19 || selector == 20 ? processVariables : interprocessVariables;
        const std::string name(reinterpret_cast<const char*>(b.name + 1), b.name[0]);
        auto* cell = reinterpret_cast<ValueCell*>(b.handle);
        if (selector == 19 || selector == 125) {
          auto found = table.find(name);
          *cell = found != table.end() ? found->second : ValueCell();
        } else {
          table[name] = *cell;
        }
        break;
      }
      case 410: Clear(*reinterpret_cast<ValueCell*>(b.param1)); break;
      default: break;
    }
  }

  void Clear(ValueCell& cell) {
    clearedCells.push_back(&cell);
    const uint8_t kind = cell.raw[0];
    PA_Handle h;
    std::memcpy(&h, cell.raw + plugincell::kHandle, sizeof h);
    if (kind == kKindText || kind == kKindPicture || kind == kKindBlob || (kind >= 14 && kind <= 22)) {
      if (h != nullptr && (kind == kKindTextArray || kind == kKindPictureArray)) {
        int32_t count;
        std::memcpy(&count, cell.raw + plugincell::kCount, 4);
        const int32_t size = kind == kKindTextArray ? 16 : 8, at = kind == kKindTextArray ? 8 : 0;
        for (int32_t i = 0; i <= count; ++i) {
          PA_Handle e;
          std::memcpy(&e, *h + size * i + at, sizeof e);
          if (e != nullptr) Dispose(e);
        }
      }
      if (h != nullptr) Dispose(h);
    }
    cell = ValueCell();
  }

  // Strings (param2 1 to 4) and texts (param2 0) between kinds and sets.
  void Convert(PluginCallBlock& b) {
    auto map = [&](uint8_t c) { return b.param1 == 2 ? MacToAnsi(c) : b.param1 == 3 ? AnsiToMac(c) : c; };
    if (b.param2 == 0) {
      auto* buffer = reinterpret_cast<uint8_t*>(b.param3);
      if (b.param1 == 2 || b.param1 == 4) {
        auto h = reinterpret_cast<PA_Handle>(b.handle);
        const int32_t n = fSizes.at(h);
        if (buffer != nullptr)
          for (int32_t i = 0; i < n; ++i) buffer[i] = map(uint8_t((*h)[i]));
        b.param4 = n;
      } else {
        const int32_t n = int32_t(b.param4);
        PA_Handle h = NewHandle(n);
        for (int32_t i = 0; i < n; ++i) (*h)[i] = char(map(buffer[i]));
        b.handle = reinterpret_cast<intptr_t>(h);
      }
      return;
    }
    if (b.param2 < 1 || b.param2 > 4) {
      b.error = -1;
      return;
    }
    const auto* source = reinterpret_cast<const uint8_t*>(b.param3);
    auto* destination = reinterpret_cast<uint8_t*>(b.param4);
    const bool fromP = b.param2 <= 2, toP = b.param2 == 1 || b.param2 == 3;
    std::string text = fromP ? std::string(reinterpret_cast<const char*>(source + 1), source[0])
                             : std::string(reinterpret_cast<const char*>(source));
    if (text.size() > 255) text.resize(255);
    for (char& c : text) c = char(map(uint8_t(c)));
    if (toP) {
      destination[0] = uint8_t(text.size());
      std::memcpy(destination + 1, text.data(), text.size());
    } else {
      std::memcpy(destination, text.c_str(), text.size() + 1);
    }
  }

  std::map<PA_Handle, int32_t> fSizes;
};

// A command's parameters as the host passes them: one area per parameter and a result area.
struct FakeCommandCall {
  explicit FakeCommandCall(int count) : areas(size_t(count)), pointers(size_t(count)) {
    for (int i = 0; i < count; ++i) pointers[size_t(i)] = areas[size_t(i)].bytes;
    params.parameters = pointers.data();
    params.result = result.bytes;
  }
  struct Area {
    alignas(16) uint8_t bytes[272] = {};
    template <typename T>
    T& As() { return *reinterpret_cast<T*>(bytes); }
  };
  std::vector<Area> areas;
  std::vector<void*> pointers;
  Area result;
  PA_CallParams params;
};
