// Print records: the shared session, new and classic records, ids, the stored form and its bounds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/graphics/PrintRecord.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/printing/PrintIds.h"

namespace {

using Bytes120 = std::array<uint8_t, 120>;

class PrintRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PMStandInSetDefaultPaper(PMStandInPaper{});  // US Letter, quarter-inch margins
    RetainPrintSession();
  }
  void TearDown() override {
    while (GetPrintSessionRetainCount() > 0) ReleasePrintSession();
  }

  // Classic data (host order) made from a defaulted record, with bytes 82-119 set to 0xAB.
  static Bytes120 ClassicData(int16_t version) {
    PrintRecord r = NewPrintRecord();
    PrintRecordDefault(r);
    Bytes120 b{};
    CopyPrintRecordData(r, b.data());
    DisposePrintRecord(&r);
    std::memcpy(b.data(), &version, 2);
    std::memset(b.data() + 82, 0xAB, 38);
    return b;
  }

  static Bytes120 ClassicCopyOf(PrintRecord r) {
    Bytes120 b{};
    Handle h = GetPrintRecordClassicHandle(r);
    if (h) std::memcpy(b.data(), *h, 120);
    return b;
  }
};

TEST_F(PrintRecordTest, SessionRetainsNestAndTheLastReleaseForgetsIt) {
  ReleasePrintSession();
  EXPECT_EQ(GetPrintSession(), nullptr);
  EXPECT_EQ(GetPrintResourceFile(), -1);
  RetainPrintSession();
  PMPrintSession first = GetPrintSession();
  ASSERT_NE(first, nullptr);
  RetainPrintSession();
  EXPECT_EQ(GetPrintSession(), first);
  EXPECT_EQ(ReleasePrintSession(), 1);
  EXPECT_EQ(GetPrintSession(), first);
  EXPECT_EQ(ReleasePrintSession(), 0);
  EXPECT_EQ(GetPrintSession(), nullptr);
  EXPECT_EQ(GetPrintResourceFile(), -1);
  EXPECT_EQ(ReleasePrintSession(), 0);  // an extra release changes nothing
}

TEST_F(PrintRecordTest, NewRecordCopiesZerosUntilDefaulted) {
  PrintRecord r = NewPrintRecord();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(PrintRecordKind(r), 0);
  EXPECT_EQ(PrintRecordByte(r, kPRClassicStale), 1);
  EXPECT_EQ(GetPrintRecordDestination(r), kPrintDestinationPrinter);
  EXPECT_EQ(GetPrintRecordPrintSettings(r), nullptr);
  Bytes120 b;
  b.fill(0x55);
  CopyPrintRecordData(r, b.data());
  EXPECT_EQ(b, Bytes120{});
  EXPECT_EQ(PrintRecordByte(r, kPRClassicStale), 1);
  PrintRecordDefault(r);
  CopyPrintRecordData(r, b.data());
  int16_t version;
  std::memcpy(&version, b.data(), 2);
  EXPECT_EQ(version, 3);
  EXPECT_NE(GetPrintRecordPrintSettings(r), nullptr);
  DisposePrintRecord(&r);
  EXPECT_EQ(r, nullptr);
}

TEST_F(PrintRecordTest, ClassicDataConvertsAndLongVersionsLoseTheirTail) {
  struct Case {
    int16_t version;
    bool tailKept;
  };
  for (const Case& c : {Case{1023, true}, Case{1024, false}, Case{3, true}}) {
    const Bytes120 data = ClassicData(c.version);
    PrintRecord r = NewPrintRecordFromClassicData(data.data());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(PrintRecordKind(r), 0) << c.version;
    EXPECT_EQ(PrintRecordByte(r, kPRHasSettings), 1);
    EXPECT_NE(GetPrintRecordPageFormat(r), nullptr);
    const Bytes120 copy = ClassicCopyOf(r);
    EXPECT_EQ(copy[82] == 0xAB && copy[119] == 0xAB, c.tailKept) << c.version;
    EXPECT_EQ(copy[81], data[81]) << c.version;
    DisposePrintRecord(&r);
  }
  // First word 0 is still classic data: converted (to the defaults, its page being empty).
  const Bytes120 zeros{};
  PrintRecord r = NewPrintRecordFromClassicData(zeros.data());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(PrintRecordKind(r), 0);
  Rect page;
  GetPrintPageRect(r, &page);
  EXPECT_EQ(page.right, 612 - 36);
  DisposePrintRecord(&r);
}

TEST_F(PrintRecordTest, ClassicHandleRoundTripsAndLetterPaperIsInTwelfthsOfTenthInches) {
  const Bytes120 data = ClassicData(3);
  Handle h = NewHandle(120);
  std::memcpy(*h, data.data(), 120);
  PrintRecord r = NewPrintRecordFromClassicHandle(h);
  DisposeHandle(h);
  Bytes120 back{};
  CopyPrintRecordData(r, back.data());
  EXPECT_EQ(back, data);
  Rect size;
  GetPrintPaperSize(r, &size);
  EXPECT_EQ(size.top, 0);
  EXPECT_EQ(size.left, 0);
  EXPECT_EQ(size.right, 1020);
  EXPECT_EQ(size.bottom, 1320);
  Rect paper;
  GetPrintPaperRect(r, &paper);
  EXPECT_EQ(paper.left, -18);
  EXPECT_EQ(paper.bottom, 792 - 18);
  Rect empty{1, 1, 1, 1};
  GetPrintPaperSize(nullptr, &empty);
  EXPECT_EQ(empty.right, 0);
  DisposePrintRecord(&r);
}

TEST_F(PrintRecordTest, IdsAreFreedWithTheRecordAndUnknownIdsReadAsNull) {
  const int64_t idsBefore = PrintIdLiveCount();
  const int32_t objectsBefore = PMStandInLiveObjectCount();
  PrintRecord r = NewPrintRecord();
  PrintRecordDefault(r);
  CFStringRef path = CFStringCreateWithCString(nullptr, "/tmp/x.pdf", kCFStringEncodingUTF8);
  SetPrintRecordDestinationPath(r, path);
  CFRelease(path);
  FlattenPrintRecord(r);
  EXPECT_GT(PrintIdLiveCount(), idsBefore);
  PrintRecord copy = DuplicatePrintRecord(r);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(GetPrintRecordPrintSettings(copy), GetPrintRecordPrintSettings(r));
  EXPECT_EQ(PrintRecordByte(copy, kPRDuplicatedFlag), 1);
  // A plug-in's stray id: another field's id, and a made-up one.
  PrintRecord stray = NewPrintRecord();
  std::memcpy(*stray + kPRPrintSettings, *r + kPRPageFormat, 4);
  const uint32_t madeUp = 0x7FFFFFF0;
  std::memcpy(*stray + kPRPageFormat, &madeUp, 4);
  EXPECT_EQ(GetPrintRecordPrintSettings(stray), nullptr);
  EXPECT_EQ(GetPrintRecordPageFormat(stray), nullptr);
  std::memset(*stray + 4, 0, 4);
  std::memset(*stray + 8, 0, 4);
  DisposePrintRecord(&stray);
  DisposePrintRecord(&copy);
  DisposePrintRecord(&r);
  EXPECT_EQ(PrintIdLiveCount(), idsBefore);
  EXPECT_EQ(PMStandInLiveObjectCount(), objectsBefore);
}

TEST_F(PrintRecordTest, NullRecordsAnswerErrorsAndEmptyValues) {
  PrintRecordDefault(nullptr);
  EXPECT_EQ(PMSessionError(GetPrintSession()), -50);
  EXPECT_FALSE(ValidatePrintRecord(nullptr));
  EXPECT_EQ(SetPrintRecordDestination(nullptr, 3), -50);
  EXPECT_EQ(SetPrintRecordDestinationPath(nullptr, nullptr), -50);
  EXPECT_EQ(GetPrintRecordDestination(nullptr), 0);
  EXPECT_EQ(GetPrintRecordClassicHandle(nullptr), nullptr);
  EXPECT_EQ(GetPrintRecordVResolution(nullptr), 0);
  Rect r{1, 2, 3, 4};
  GetPrintPageRect(nullptr, &r);
  EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0);
}

TEST_F(PrintRecordTest, ValidationReplacesOutOfRangeSettings) {
  PrintRecord r = NewPrintRecord();
  PrintRecordDefault(r);
  EXPECT_FALSE(ValidatePrintRecord(r));
  // A page format whose margins leave no page.
  PMStandInSetPaperMargins(GetPrintRecordPageFormat(r), 400, 0, 400, 0);
  EXPECT_TRUE(ValidatePrintRecord(r));
  Rect page;
  GetPrintPageRect(r, &page);
  EXPECT_EQ(page.right, 612 - 36);
  EXPECT_EQ(PrintRecordByte(r, kPRClassicStale), 1);
  DisposePrintRecord(&r);
}

// --- Stored form -----------------------------------------------------------------------------------

class StoredPrintRecordTest : public PrintRecordTest {
 protected:
  // The stored form of a record with three copies, landscape at 50 percent.
  std::vector<uint8_t> StoredForm() {
    PrintRecord r = NewPrintRecord();
    PrintRecordDefault(r);
    PMSetCopies(GetPrintRecordPrintSettings(r), 3, false);
    PMSetOrientation(GetPrintRecordPageFormat(r), kPMLandscape, false);
    PMSetScale(GetPrintRecordPageFormat(r), 50);
    FlattenPrintRecord(r);
    Handle flat = GetPrintRecordFlattened(r);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*flat), reinterpret_cast<uint8_t*>(*flat) + GetHandleSize(flat));
    DisposePrintRecord(&r);
    return bytes;
  }

  // A defaulted record restored from bytes.
  PrintRecord Restore(const std::vector<uint8_t>& bytes) {
    PrintRecord r = NewPrintRecord();
    PrintRecordDefault(r);
    EXPECT_TRUE(SetPrintRecordFlattened(r, bytes.data(), int32_t(bytes.size())));
    UnflattenPrintRecord(r);
    return r;
  }

  static uint32_t Copies(PrintRecord r) {
    uint32_t copies = 0;
    PMGetCopies(GetPrintRecordPrintSettings(r), &copies);
    return copies;
  }
  static double Scale(PrintRecord r) {
    double scale = 0;
    PMGetScale(GetPrintRecordPageFormat(r), &scale);
    return scale;
  }
  template <class T>
  static void Put(std::vector<uint8_t>& b, int at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
  }
};

TEST_F(StoredPrintRecordTest, HeaderIsAsWrittenAndSurvivesSwappingTwice) {
  std::vector<uint8_t> bytes = StoredForm();
  int32_t headerSize, settingsLength, formatLength;
  int16_t content;
  double scale;
  std::memcpy(&headerSize, bytes.data(), 4);
  std::memcpy(&settingsLength, bytes.data() + 6, 4);
  std::memcpy(&formatLength, bytes.data() + 10, 4);
  std::memcpy(&content, bytes.data() + 14, 2);
  std::memcpy(&scale, bytes.data() + 30, 8);
  EXPECT_EQ(headerSize, 66);
  EXPECT_EQ(content, 1);
  EXPECT_EQ(scale, 50);
  EXPECT_EQ(bytes.size(), size_t(186 + settingsLength + formatLength));
  // Each flattened object ends with '>' (the class library looks for it).
  EXPECT_EQ(bytes[185 + settingsLength], '>');
  EXPECT_EQ(bytes.back(), '>');

  std::vector<uint8_t> swapped = bytes;
  SwapFlattenedPrintHeader(swapped.data());
  EXPECT_EQ(swapped[3], 66);  // big-endian now
  EXPECT_EQ(std::vector<uint8_t>(swapped.begin() + 66, swapped.end()),
            std::vector<uint8_t>(bytes.begin() + 66, bytes.end()));  // body never swapped
  SwapFlattenedPrintHeader(swapped.data());
  EXPECT_EQ(swapped, bytes);

  PrintRecord r = Restore(swapped);
  EXPECT_EQ(Copies(r), 3u);
  EXPECT_EQ(Scale(r), 50);
  PMOrientation orientation = 0;
  PMGetOrientation(GetPrintRecordPageFormat(r), &orientation);
  EXPECT_EQ(orientation, kPMLandscape);
  EXPECT_EQ(PrintRecordByte(r, kPRConvertedFlag), 0);
  DisposePrintRecord(&r);
}

TEST_F(StoredPrintRecordTest, OutsideLengthsAreBounded) {
  const std::vector<uint8_t> good = StoredForm();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  cases.push_back({"one byte long", good});
  cases.back().bytes.push_back(0);
  cases.push_back({"negative length", good});
  Put(cases.back().bytes, 6, int32_t(-8));
  cases.push_back({"lengths that wrap in 32 bits", good});
  Put(cases.back().bytes, 6, int32_t(0x7FFFFFFF));
  Put(cases.back().bytes, 10, int32_t(0x7FFFFFFF));
  cases.push_back({"header past the end", good});
  Put(cases.back().bytes, 0, int32_t(0x7FFFFFF0));
  cases.push_back({"negative header", good});
  Put(cases.back().bytes, 0, int32_t(-66));
  cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 66)});
  cases.push_back({"unknown content", good});
  Put(cases.back().bytes, 14, int16_t(7));
  for (const Case& c : cases) {
    PrintRecord r = Restore(c.bytes);
    EXPECT_EQ(Copies(r), 1u) << c.what;  // nothing restored
    EXPECT_EQ(Scale(r), 100) << c.what;
    DisposePrintRecord(&r);
  }
  // Content 0 whose classic block would end past the bytes: nothing happens.
  std::vector<uint8_t> shortClassic(good.begin(), good.begin() + 150);
  Put(shortClassic, 6, int32_t(0));
  Put(shortClassic, 10, int32_t(0));
  PrintRecord r = Restore(shortClassic);
  EXPECT_EQ(Copies(r), 1u);
  DisposePrintRecord(&r);
}

TEST_F(StoredPrintRecordTest, EmptyObjectsMeanTheClassicBlockAndJobValuesApplyAlone) {
  // Both lengths 0 with content 1: the classic block (of a two-copy record) is converted.
  PrintRecord source = NewPrintRecord();
  PrintRecordDefault(source);
  PMSetCopies(GetPrintRecordPrintSettings(source), 2, false);
  *(*source + kPRClassicStale) = 1;
  Bytes120 classic{};
  CopyPrintRecordData(source, classic.data());
  DisposePrintRecord(&source);
  std::vector<uint8_t> bytes(186, 0);
  Put(bytes, 0, int32_t(66));
  Put(bytes, 14, int16_t(1));
  std::memcpy(bytes.data() + 66, classic.data(), 120);
  PrintRecord r = Restore(bytes);
  EXPECT_EQ(Copies(r), 2u);
  DisposePrintRecord(&r);

  // Content 2: only the job values; a scale of 0 counts as 100.
  std::vector<uint8_t> job = StoredForm();
  Put(job, 14, int16_t(2));
  Put(job, 16, uint32_t(4));
  Put(job, 30, 0.0);
  r = Restore(job);
  EXPECT_EQ(Copies(r), 4u);
  EXPECT_EQ(Scale(r), 100);
  DisposePrintRecord(&r);
}

}  // namespace

namespace {

TEST(ClassicPrintData, FieldsSwapByTheirWidthAndBytesStay) {
  std::array<uint8_t, 120> b{};
  for (int i = 0; i < 120; ++i) b[i] = uint8_t(i);
  std::array<uint8_t, 120> s = b;
  SwapClassicPrintData(s.data());
  struct Field {
    int at, width;
  };
  for (const Field& f : {Field{0, 2}, Field{2, 2}, Field{14, 2}, Field{22, 2}, Field{28, 2}, Field{30, 1}, Field{31, 1},
                         Field{44, 2}, Field{54, 2}, Field{56, 1}, Field{61, 1}, Field{66, 2}, Field{68, 1},
                         Field{70, 4}, Field{74, 4}, Field{78, 2}, Field{80, 1}, Field{118, 2}})
    for (int i = 0; i < f.width; ++i) EXPECT_EQ(s[f.at + i], b[f.at + f.width - 1 - i]) << f.at;
  SwapClassicPrintData(s.data());
  EXPECT_EQ(s, b);
}

}  // namespace
