// A host for tests: serves a few selectors through the host's selector table, notes each
// request with the fields that reached it non-zero, and answers what the test scripts. The
// library reaches it through the real engine entries.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/base/values/EngineHostLink.h"
#include "plugins/host/PluginCallbacks.h"

namespace oldmosa::test {

// Names of the block's fields that are not zero; the error word and the native-real mark,
// which the entry sets, are left out.
inline std::set<std::string> NonZeroFields(const PluginCallBlock& b) {
  std::set<std::string> set;
  auto bytes = [](const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
      if (c[i] != 0) return true;
    return false;
  };
  auto note = [&](const char* name, bool nonZero) {
    if (nonZero) set.insert(name);
  };
  note("tableNumber", b.tableNumber != 0);
  note("fieldNumber", b.fieldNumber != 0);
  note("recordNumber", b.recordNumber != 0);
  note("flagA", b.flagA != 0);
  note("flagB", b.flagB != 0);
  note("name", bytes(b.name, sizeof b.name));
  note("handle", b.handle != 0);
  note("param1", b.param1 != 0);
  note("param2", b.param2 != 0);
  note("param3", b.param3 != 0);
  note("param4", b.param4 != 0);
  note("real", bytes(b.real.extended, sizeof b.real.extended));
  note("dateDay", b.dateDay != 0);
  note("dateMonth", b.dateMonth != 0);
  note("dateYear", b.dateYear != 0);
  note("longValue", b.longValue != 0);
  note("shortValue", b.shortValue != 0);
  note("string", bytes(b.string, sizeof b.string));
  note("textLength", b.textLength != 0);
  note("textHandle", b.textHandle != 0);
  note("clearOldValue", b.clearOldValue != 0);
  note("lineCount", b.lineCount != 0);
  return set;
}

struct HostRequest {
  uint16_t selector;
  PluginCallBlock block;  // as it arrived
  std::set<std::string> fields;
};

// Installs itself in the selector table and as the library's two host entries (the engine
// entries); removes both again when it goes. One at a time.
class RecordingHost {
 public:
  explicit RecordingHost(std::initializer_list<uint16_t> selectors) : fSelectors(selectors) {
    sCurrent = this;
    for (uint16_t s : fSelectors) SetPluginCallbackService(s, &Serve);
    SetHostEntries(&EngineCallZk, &EngineCallZkEx);
  }
  ~RecordingHost() {
    SetHostEntries(nullptr, nullptr);
    for (uint16_t s : fSelectors) SetPluginCallbackService(s, nullptr);
    sCurrent = nullptr;
  }
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // The selectors that arrived, in order.
  std::vector<uint16_t> Selectors() const {
    std::vector<uint16_t> out;
    for (const HostRequest& r : requests) out.push_back(r.selector);
    return out;
  }

  int Count(uint16_t selector) const {
    int n = 0;
    for (const HostRequest& r : requests) n += r.selector == selector;
    return n;
  }

  std::vector<HostRequest> requests;
  // The test's answer to a request (the block is the caller's).
  std::function<void(uint16_t selector, PluginCallBlock& block)> answer;

 private:
  static void Serve(PluginCallbackCall& call) {
    auto& block = *static_cast<PluginCallBlock*>(call.block);
    RecordingHost* host = sCurrent;
    // The entry marked the real native and cleared the error word before the service.
    EXPECT_EQ(block.nativeReal, 1) << call.selector;
    EXPECT_EQ(block.error, 0) << call.selector;
    host->requests.push_back({call.selector, block, NonZeroFields(block)});
    if (host->answer) host->answer(call.selector, block);
  }

  std::vector<uint16_t> fSelectors;
  static inline RecordingHost* sCurrent = nullptr;
};

}  // namespace oldmosa::test
