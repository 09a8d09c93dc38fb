// Controls under a test root view with a command table, and resource records written into a
// scratch resource file.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/base/resources/VMacResFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/VSystem.h"
#include "core/graphics/VPoint.h"
#include "core/views/VClic.h"
#include "core/views/VCommand.h"
#include "core/views/tests/TestRootView.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "platform/wm/InputScript.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa::controltest {

// A record's bytes in native order.
class Record {
 public:
  Record& Long(int32_t v) { return Put(&v, 4); }
  Record& Word(int16_t v) { return Put(&v, 2); }
  // A flags word, kept in the file's order by the resource layer.
  Record& Flags(uint16_t v) {
    const char bytes[2] = {char(v >> 8), char(v & 0xFF)};
    return Put(bytes, 2);
  }
  Record& Kind(const char (&code)[5]) {
    const uint32_t v = uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                       uint32_t(uint8_t(code[2])) << 8 | uint8_t(code[3]);
    return Long(int32_t(v));
  }
  // The 20-byte head: command, x, y, width, height.
  Record& Head(int32_t command, int32_t x, int32_t y, int32_t width, int32_t height) {
    return Long(command).Long(x).Long(y).Long(width).Long(height);
  }
  // A length-prefixed text in a field of `size` bytes.
  Record& Text(const std::string& text, size_t size) {
    std::string field(size, '\0');
    field[0] = char(text.size());
    std::memcpy(field.data() + 1, text.data(), std::min(text.size(), size - 1));
    fBytes += field;
    return *this;
  }
  Record& Pad(size_t size) {
    fBytes.append(size, '\0');
    return *this;
  }
  const std::string& Bytes() const { return fBytes; }

 private:
  Record& Put(const void* p, size_t n) {
    fBytes.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string fBytes;
};

constexpr uint32_t Type(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
         uint8_t(code[3]);
}

inline std::string Narrow(const VString& s) {
  std::string out;
  for (int32_t i = 1; i <= s.GetLength(); ++i) out += char(s.GetUniChar(i));
  return out;
}

class ControlTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    wm::WindowServer::shared().reset();
    fSavedSystem = gSystem;
    gSystem = &fSystem;
    fRefNum = CreateResourceFile(u"controls.rsrc");
    ASSERT_NE(fRefNum, -1);
    fFile = std::make_unique<VMacResFile>(fRefNum, false, true);
    fRoot = std::make_unique<test::TestRootView>(300, 200);
    fCommands = std::make_unique<VCommandMgr>(nullptr, 0);
    fRoot->SetCommands(fCommands.get());
  }
  void TearDown() override {
    fRoot.reset();
    fCommands.reset();
    fFile.reset();
    gSystem = fSavedSystem;
    wm::WindowServer::shared().reset();
    TempFolderTest::TearDown();
  }
  void Add(uint32_t type, int16_t id, const Record& record) {
    ASSERT_EQ(fFile->AddResource(type, id, nullptr, record.Bytes().data(), int32_t(record.Bytes().size())), id);
  }
  VCommand* Command(int32_t n, const char* name = "Command") {
    if (VCommand* c = fCommands->GetCommand(n)) return c;
    VStr<63> text(name);
    return fCommands->AddCommand(n, text);
  }
  // Plays the script, then gives the press to the root as a click at its start.
  void Click(const wm::InputScript& script, int32_t x, int32_t y) {
    auto& ws = wm::WindowServer::shared();
    ws.runScript(script);
    ws.poll();
    ws.flushEvents(wm::kEveryEvent, 0);
    VClic click(x, y, 0, false, false, false, false, false, 1, 0);
    fRoot->HandleClick(click);
  }
  // Global coordinates of a point of the frame.
  static void Global(const VFrame& frame, int32_t x, int32_t y, int32_t& gx, int32_t& gy) {
    frame.GetGlobalOrigin(gx, gy);
    gx += x, gy += y;
  }
  int32_t MessagesWith(int32_t code) const {
    int32_t n = 0;
    for (const auto& m : fRoot->messages) n += m.code == code;
    return n;
  }

  VSystem fSystem;
  VSystem* fSavedSystem = nullptr;
  ResFileRefNum fRefNum = -1;
  std::unique_ptr<VMacResFile> fFile;
  std::unique_ptr<test::TestRootView> fRoot;
  std::unique_ptr<VCommandMgr> fCommands;
};

}  // namespace oldmosa::controltest
