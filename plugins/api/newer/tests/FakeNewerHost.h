// A recording host for the newer library's tests: the call-back records each call (selector,
// the block before and after) and serves Unicode string records, comparisons and alerts; a
// test scripts any selector's answer.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/api/PluginApiTypes.h"

class FakeNewerHost {
 public:
  struct Call {
    int16_t selector;  // as sent (negative)
    std::unique_ptr<PluginCallBlockEx> in, out;
  };

  FakeNewerHost() { sCurrent = this; }
  ~FakeNewerHost() {
    for (auto& [chars, text] : fBuffers) delete[] chars;
    sCurrent = nullptr;
  }

  static int16_t CallBack(int16_t selector, PluginCallBlockEx* block) {
    Call call{selector, std::make_unique<PluginCallBlockEx>(*block), nullptr};
    sCurrent->Serve(int16_t(-selector), *block);
    call.out = std::make_unique<PluginCallBlockEx>(*block);
    sCurrent->calls.push_back(std::move(call));
    return 0;
  }

  const Call& Last() const { return calls.back(); }
  size_t LiveBuffers() const { return fBuffers.size(); }

  std::vector<Call> calls;
  std::map<int16_t, std::function<void(PluginCallBlockEx&)>> answers;  // by positive selector
  int32_t nextTag = 100;

 private:
  static inline FakeNewerHost* sCurrent = nullptr;
  static constexpr intptr_t kBufferMark = 0x5A4B;

  void Release(PA_Unistring& record) {
    auto it = fBuffers.find(record.chars);
    if (it != fBuffers.end()) {
      delete[] it->first;
      fBuffers.erase(it);
    }
  }

  void Share(PA_Unistring& record, const PA_Unichar* text) {
    std::u16string s(text != nullptr ? text : u"");
    auto* chars = new PA_Unichar[s.size() + 1];
    std::copy(s.c_str(), s.c_str() + s.size() + 1, chars);
    fBuffers[chars] = s;
    record.chars = chars;
    record.length = int32_t(s.size());
    record.bufferInfo = kBufferMark;
  }

  void Serve(int16_t selector, PluginCallBlockEx& b) {
    auto scripted = answers.find(selector);
    if (scripted != answers.end()) {
      scripted->second(b);
      return;
    }
    PluginCallBlock& o = b.oldBlock;
    switch (selector) {
      case 612:
        Share(b.uniString, reinterpret_cast<const PA_Unichar*>(o.handle));
        b.uniString.tag = nextTag++;
        break;
      case 613:
        Release(b.uniString);
        Share(b.uniString, reinterpret_cast<const PA_Unichar*>(o.handle));
        break;
      case 614: Release(b.uniString); break;
      case 611: {
        const std::u16string a(reinterpret_cast<const PA_Unichar*>(o.param1), size_t(o.param3));
        const std::u16string c(reinterpret_cast<const PA_Unichar*>(o.param2), size_t(o.param4));
        o.param1 = a < c ? -1 : a == c ? 0 : 1;
        break;
      }
      case 60: {
        const int64_t length1 = o.param3 < 0 ? -o.param3 : o.param3;
        const std::string a(reinterpret_cast<const char*>(o.param1), size_t(length1));
        const std::string c(reinterpret_cast<const char*>(o.param2), size_t(o.param4));
        o.param1 = a < c ? 0xFF : a == c ? 0 : 1;
        break;
      }
      case 250: o.param2 = 0x101; break;  // confirmed (only the low byte counts)
      default: break;
    }
  }

  std::map<PA_Unichar*, std::u16string> fBuffers;
};
