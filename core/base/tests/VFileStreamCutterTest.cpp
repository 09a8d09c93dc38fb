// Split-file stream: part sizes and names, read-back at any read size, damaged and missing parts.
#include "core/base/streams/VFileStreamCutter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/base/files/VFile.h"
#include "core/base/system/VSystem.h"
#include "core/base/tests/FileTestSupport.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/nav/Navigation.h"

using namespace oldmosa;

namespace {

class VFileStreamCutterTest : public FileClassTest {
 protected:
  static std::string Data(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 37 + 11) & 0xFF);
    return s;
  }

  // Writes `data` in pieces of `chunk` bytes into a set rooted at `name`; answers the set id.
  int32_t WriteSet(const std::string& name, const std::string& data, uint32_t max, size_t chunk) {
    VFile first(Colon(name), 'BINA', 0);
    VFileStreamCutter cutter(&first, max);
    EXPECT_EQ(cutter.OpenWriting(), 0);
    for (size_t at = 0; at < data.size(); at += chunk) {
      int32_t n = int32_t(std::min(chunk, data.size() - at));
      EXPECT_EQ(cutter.PutData(data.data() + at, n), 0);
    }
    EXPECT_EQ(cutter.CloseWriting(true), 0);
    return cutter.GetSetIdentifier();
  }

  // Reads up to `limit` bytes in pieces of `chunk` from the set whose first file is `name`.
  std::string ReadSet(const std::string& name, size_t limit, int32_t chunk, VError& error) {
    VFile first(Colon(name), 0, 0);
    VFileStreamCutter cutter(&first, 0);
    cutter.SetNoDialog(true);
    error = cutter.OpenReading();
    std::string out;
    while (error == 0 && out.size() < limit) {
      int32_t n = int32_t(std::min<size_t>(size_t(chunk), limit - out.size()));
      std::string piece(size_t(n), '\0');
      error = cutter.GetData(piece.data(), n);
      out.append(piece.data(), size_t(n));
      if (n == 0) break;
    }
    cutter.CloseReading();
    return out;
  }

  static uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  static void PutLe32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
};

TEST_F(VFileStreamCutterTest, TwoHundredFiftyBytesMakeThreeNamedParts) {
  const std::string data = Data(250);
  for (size_t chunk : {size_t(250), size_t(1), size_t(88), size_t(100), size_t(7)}) {
    SCOPED_TRACE(chunk);
    int32_t id = WriteSet("archive.dat", data, 100, chunk);
    EXPECT_FALSE(Exists(Path("archive.dat")));
    const std::string parts[] = {ReadFile(Path("archive.part001.dat")), ReadFile(Path("archive.part002.dat")),
                                 ReadFile(Path("archive.part003.dat"))};
    ASSERT_EQ(parts[0].size(), 100u);
    ASSERT_EQ(parts[1].size(), 100u);
    ASSERT_EQ(parts[2].size(), 86u);
    EXPECT_FALSE(Exists(Path("archive.part004.dat")));
    std::string joined;
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(parts[k].substr(0, 4), std::string("CSFV"));  // 'VFSC' by a little-endian writer
      EXPECT_EQ(int32_t(Le32(parts[k], 4)), id);
      EXPECT_EQ(Le32(parts[k], 8), k + 1);
      joined += parts[k].substr(12);
    }
    EXPECT_EQ(joined, data);
    for (const char* p : {"archive.part001.dat", "archive.part002.dat", "archive.part003.dat"})
      std::filesystem::remove(Path(p));
  }
}

TEST_F(VFileStreamCutterTest, ReadsBackAtAnyReadSize) {
  const std::string data = Data(250);
  WriteSet("archive.dat", data, 100, 250);
  for (int32_t chunk : {1, 3, 12, 87, 88, 89, 100, 250, 1000}) {
    SCOPED_TRACE(chunk);
    VError error = 0;
    EXPECT_EQ(ReadSet("archive.part001.dat", data.size(), chunk, error), data);
    EXPECT_EQ(error, 0);
  }
  // Asking past the end of the last part stops there.
  VError error = 0;
  EXPECT_EQ(ReadSet("archive.part001.dat", 300, 300, error), data);
  EXPECT_NE(error, 0);
}

TEST_F(VFileStreamCutterTest, SinglePartKeepsItsNameAndExtensionIsCutFromTheEnd) {
  ASSERT_EQ(::mkdir(Path("my.folder").c_str(), 0755), 0);
  WriteSet("small.bin", Data(50), 100, 50);
  EXPECT_EQ(ReadFile(Path("small.bin")).size(), 62u);
  // No extension, a '.' in the folder name: the parts are named after the file.
  const std::string data = Data(150);
  WriteSet("my.folder:plain", data, 100, 150);
  EXPECT_TRUE(Exists(Path("my.folder/plain.part001")));
  EXPECT_TRUE(Exists(Path("my.folder/plain.part002")));
  VError error = 0;
  EXPECT_EQ(ReadSet("my.folder:plain.part001", data.size(), 40, error), data);
  EXPECT_EQ(error, 0);
}

TEST_F(VFileStreamCutterTest, MaximumWithoutRoomForDataIsRefused) {
  for (uint32_t max : {1u, 12u}) {
    VFile first(Colon("tiny.dat"), 'BINA', 0);
    VFileStreamCutter cutter(&first, max);
    EXPECT_NE(cutter.OpenWriting(), 0);
    char byte = 1;
    EXPECT_NE(cutter.PutData(&byte, 1), 0);
  }
  // One data byte per part still works.
  const std::string data = Data(5);
  WriteSet("one.dat", data, 13, 5);
  EXPECT_EQ(ReadFile(Path("one.part005.dat")).size(), 13u);
  VError error = 0;
  EXPECT_EQ(ReadSet("one.part001.dat", data.size(), 2, error), data);
}

TEST_F(VFileStreamCutterTest, DamagedAndMissingPartsAreErrors) {
  struct Case {
    const char* what;
    const char* part;        // file changed
    int action;              // 0 foreign id, 1 wrong number, 2 bad magic, 3 removed, 4 cut in header
    VError expected;
  } cases[] = {
      {"foreign set id", "archive.part002.dat", 0, kErrBadData},
      {"wrong part number", "archive.part003.dat", 1, kErrBadData},
      {"bad magic", "archive.part001.dat", 2, kErrBadData},
      {"bad magic later", "archive.part002.dat", 2, kErrBadData},
      {"missing part", "archive.part002.dat", 3, kErrNothing},
      {"cut inside header", "archive.part003.dat", 4, kErrEndOfData},
  };
  const std::string data = Data(250);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSet("archive.dat", data, 100, 250);
    std::string bytes = ReadFile(Path(c.part));
    if (c.action == 0) PutLe32(bytes, 4, Le32(bytes, 4) ^ 0x10000);
    if (c.action == 1) PutLe32(bytes, 8, 7);
    if (c.action == 2) bytes[0] = 'X';
    if (c.action == 4) bytes.resize(6);
    if (c.action == 3)
      std::filesystem::remove(Path(c.part));
    else
      WriteFile(Path(c.part), bytes);
    VError error = 0;
    std::string back = ReadSet("archive.part001.dat", data.size(), 250, error);
    EXPECT_EQ(error, c.expected);
    EXPECT_LT(back.size(), data.size());
    // A missing part looked for without the no-dialog flag: no user cancels the open dialog.
    if (c.action == 3) {
      VFile first(Colon("archive.part001.dat"), 0, 0);
      VFileStreamCutter cutter(&first, 0);
      ASSERT_EQ(cutter.OpenReading(), 0);
      std::string buffer(250, '\0');
      int32_t n = 250;
      EXPECT_EQ(cutter.GetData(buffer.data(), n), kErrNothing);
      EXPECT_EQ(n, 88);
      cutter.CloseReading();
    }
  }
}

TEST_F(VFileStreamCutterTest, ByteReversedSetIsRead) {
  const std::string data = Data(250);
  WriteSet("archive.dat", data, 100, 250);
  for (const char* p : {"archive.part001.dat", "archive.part002.dat", "archive.part003.dat"}) {
    std::string bytes = ReadFile(Path(p));
    for (size_t at = 0; at < 12; at += 4) PutLe32(bytes, at, __builtin_bswap32(Le32(bytes, at)));
    WriteFile(Path(p), bytes);
  }
  EXPECT_EQ(ReadFile(Path("archive.part001.dat")).substr(0, 4), std::string("VFSC"));
  VError error = 0;
  EXPECT_EQ(ReadSet("archive.part001.dat", data.size(), 30, error), data);
  EXPECT_EQ(error, 0);
}

TEST_F(VFileStreamCutterTest, ReopeningResumesReadingAndAppendsWriting) {
  const std::string data = Data(250);
  VFile first(Colon("archive.dat"), 'BINA', 0);
  VFileStreamCutter writer(&first, 100);
  ASSERT_EQ(writer.OpenWriting(), 0);
  ASSERT_EQ(writer.PutData(data.data(), 150), 0);
  ASSERT_EQ(writer.CloseWriting(true), 0);
  ASSERT_EQ(writer.OpenWriting(), 0);
  ASSERT_EQ(writer.PutData(data.data() + 150, 100), 0);
  ASSERT_EQ(writer.CloseWriting(true), 0);
  EXPECT_EQ(ReadFile(Path("archive.part003.dat")).size(), 86u);

  VFile readFirst(Colon("archive.part001.dat"), 0, 0);
  VFileStreamCutter reader(&readFirst, 0);
  std::string back;
  for (int32_t n : {50, 60, 140}) {
    ASSERT_EQ(reader.OpenReading(), 0);
    std::string piece(size_t(n), '\0');
    int32_t count = n;
    ASSERT_EQ(reader.GetData(piece.data(), count), 0);
    back += piece.substr(0, size_t(count));
    ASSERT_EQ(reader.CloseReading(), 0);
  }
  EXPECT_EQ(back, data);
  // Transfers on a closed cutter move nothing.
  int32_t n = 4;
  char buffer[4];
  EXPECT_EQ(reader.DoGetData(buffer, n), 0);
  EXPECT_EQ(reader.DoPutData(buffer, 4), 0);
}

TEST_F(VFileStreamCutterTest, PartNamesAndTheNameBuilder) {
  VFile first(Colon("set.zip"), 'BINA', 0);
  VFileStreamCutter cutter(&first, 100);
  VText name;
  cutter.MakePartName(name, true);
  EXPECT_EQ(Utf8(name), "set.part001.zip");
  cutter.MakePartName(name, false);
  EXPECT_EQ(Utf8(name), colonDir_ + "set.zip");
  cutter.SetNameBuilder([](const VString& basePath, const VString& baseName, const VString& ext, VString& out,
                           int32_t part, bool firstPartForm) {
    out.DoFromString(firstPartForm ? baseName : basePath);
    out.AppendString(Text("-" + std::to_string(part)));
    out.AppendString(ext);
  });
  const std::string data = Data(120);
  ASSERT_EQ(cutter.OpenWriting(), 0);
  ASSERT_EQ(cutter.PutData(data.data(), 120), 0);
  ASSERT_EQ(cutter.CloseWriting(true), 0);
  EXPECT_EQ(ReadFile(Path("set-2.zip")).size(), 12u + 120u - 88u);
}

// Prints a few set identifiers of a fresh process (run by the next test).
TEST_F(VFileStreamCutterTest, AMissingPartIsLookedForThroughTheOpenDialog) {
  const std::string data = Data(250);
  WriteSet("archive.dat", data, 100, 250);
  std::filesystem::create_directory(Path("moved"));
  std::filesystem::rename(Path("archive.part002.dat"), Path("moved/elsewhere.bin"));
  FSRef moved{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("moved/elsewhere.bin").c_str()), &moved, nullptr), noErr);
  int asked = 0;
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    ++asked;
    EXPECT_FALSE(d.isSave());
    EXPECT_EQ(d.options().preferenceKey, uint32_t('VSCT'));
    nav::Answer a;
    a.action = nav::Answer::kOpen;
    a.items = {moved};
    return a;
  });
  VFile first(Colon("archive.part001.dat"), 0, 0);
  VFileStreamCutter cutter(&first, 0);
  ASSERT_EQ(cutter.OpenReading(), 0);
  std::string back(250, '\0');
  int32_t n = 250;
  EXPECT_EQ(cutter.GetData(back.data(), n), 0);
  EXPECT_EQ(n, 250);
  EXPECT_EQ(back, data);
  EXPECT_EQ(asked, 1);
  cutter.CloseReading();
  nav::SetResponder(nullptr);
}

TEST(VFileStreamCutterProcess, DISABLED_PrintSetIdentifiers) {
  for (int i = 0; i < 4; ++i) std::cout << "ID " << VSystem::RandomInRange(INT32_MIN, INT32_MAX) << "\n";
}

TEST(VFileStreamCutterProcess, SetIdentifiersDifferBetweenProcesses) {
  auto run = [] {
    std::string command =
        "/proc/" + std::to_string(::getpid()) +
        "/exe --gtest_also_run_disabled_tests --gtest_filter=VFileStreamCutterProcess.DISABLED_PrintSetIdentifiers";
    std::string ids;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return ids;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
      if (std::strncmp(line, "ID ", 3) == 0) ids += line;
    ::pclose(pipe);
    return ids;
  };
  std::string a = run(), b = run();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
}

}  // namespace
