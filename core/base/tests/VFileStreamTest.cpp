// File stream: buffered and direct transfers, positions, searches, sharing with the file.
#include "core/base/files/VFileStream.h"
#include "core/base/files/VFile.h"
#include "core/base/tests/FileTestSupport.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace oldmosa;

namespace {

class VFileStreamTest : public FileClassTest {
 protected:
  static std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
  }
};

TEST_F(VFileStreamTest, TwoHundredKilobytesThroughTheBuffer) {
  const std::string data = Pattern(200 * 1024);
  VFile file(Colon("big"), 'BINA', 0);
  ASSERT_EQ(file.Create(false), 0);
  ASSERT_EQ(file.Close(true), 0);
  {
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenWriting(), 0);
    EXPECT_EQ(stream.BufferCapacity(), 0x10000u);
    // Small pieces, one piece larger than the buffer (direct), then small pieces again.
    size_t at = 0;
    const int32_t pieces[] = {1, 3, 4000, 70000, 17, 65536, 5};
    for (int32_t n : pieces) {
      ASSERT_EQ(stream.PutData(data.data() + at, n), 0);
      at += size_t(n);
    }
    while (at < data.size()) {
      int32_t n = int32_t(std::min<size_t>(999, data.size() - at));
      ASSERT_EQ(stream.PutData(data.data() + at, n), 0);
      at += size_t(n);
    }
    EXPECT_EQ(file.GetSize(0), data.size());  // the stream's size, buffered bytes included
    EXPECT_EQ(stream.CloseWriting(true), 0);
  }
  EXPECT_EQ(ReadFile(Path("big")), data);

  VFileStream reader(&file, false);
  ASSERT_EQ(reader.OpenReading(), 0);
  EXPECT_EQ(reader.GetSize(), int32_t(data.size()));
  std::string back(data.size(), '\0');
  size_t at = 0;
  const int32_t reads[] = {10, 65526, 1, 80000, 3};
  for (int32_t n : reads) {
    int32_t count = n;
    ASSERT_EQ(reader.GetData(back.data() + at, count), 0);
    ASSERT_EQ(count, n);
    at += size_t(n);
  }
  while (at < data.size()) {
    int32_t count = int32_t(std::min<size_t>(4096, data.size() - at));
    ASSERT_EQ(reader.GetData(back.data() + at, count), 0);
    at += size_t(count);
  }
  EXPECT_EQ(back, data);
  int32_t count = 1;
  char c;
  EXPECT_EQ(reader.GetData(&c, count), kErrEndOfData);
  EXPECT_EQ(reader.CloseReading(), 0);
  EXPECT_EQ(file.GetState(), kPathClosed);  // the stream opened it, the stream closed it
}

TEST_F(VFileStreamTest, FindLongAcrossTheBufferEdge) {
  std::string data(200 * 1024, 'a');
  const uint32_t value = 0x11223344;
  std::memcpy(&data[65534], &value, 4);  // straddles the first 64 KB buffer
  const uint32_t later = 0x55667788;
  std::memcpy(&data[150000], &later, 4);  // beyond the buffer
  WriteFile(Path("find"), data);
  VFile file(Colon("find"), 'BINA', 0);
  VFileStream stream(&file, false);
  ASSERT_EQ(stream.OpenReading(), 0);
  char head[10];
  int32_t count = 10;
  ASSERT_EQ(stream.GetData(head, count), 0);  // fills the buffer with [0, 64 KB)
  EXPECT_EQ(stream.FindLong(value), 65534 + 1);
  EXPECT_EQ(stream.FindLong(later), 150000 + 1);
  EXPECT_EQ(stream.FindWord(0x2233), 65535 + 1);
  EXPECT_EQ(stream.FindByte('b'), 0);
  EXPECT_EQ(stream.GetPos(), 10);  // searches do not move
  // A value whose last byte would lie past the end is not found.
  const uint32_t tail = 0x61616161;
  EXPECT_EQ(stream.SetPos(int32_t(data.size()) - 3), 0);
  EXPECT_EQ(stream.FindLong(tail), 0);
}

TEST_F(VFileStreamTest, OverwriteGrowAndTrim) {
  VFile file(Colon("w"), 'BINA', 0);
  ASSERT_EQ(file.Create(false), 0);
  ASSERT_EQ(file.Close(true), 0);
  {
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenWriting(), 0);
    ASSERT_EQ(stream.PutData("0123456789", 10), 0);
    ASSERT_EQ(stream.SetPos(2), 0);
    ASSERT_EQ(stream.PutData("abc", 3), 0);
    EXPECT_EQ(stream.CloseWriting(true), 0);
  }
  EXPECT_EQ(ReadFile(Path("w")), "01abc56789");
  {
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenWriting(), 0);
    ASSERT_EQ(stream.SetPos(100), 0);  // grows the file at once
    EXPECT_EQ(ReadFile(Path("w")).size(), 100u);
    EXPECT_EQ(stream.SetSize(4), 0);
    EXPECT_EQ(stream.CloseWriting(true), 0);
  }
  EXPECT_EQ(ReadFile(Path("w")), "01ab");
}

TEST_F(VFileStreamTest, ShortReadThenRepositionClearsTheEnd) {
  WriteFile(Path("r"), Pattern(1000));
  VFile file(Colon("r"), 'BINA', 0);
  VFileStream stream(&file, false);
  ASSERT_EQ(stream.OpenReading(), 0);
  ASSERT_EQ(stream.SetPos(990), 0);
  char buffer[100];
  int32_t count = 100;
  EXPECT_EQ(stream.GetData(buffer, count), kErrEndOfData);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(stream.SetPos(0), 0);
  count = 4;
  EXPECT_EQ(stream.GetData(buffer, count), 0);
  EXPECT_EQ(std::string(buffer, 4), Pattern(4));
  EXPECT_EQ(stream.SetPos(2000), kErrEndOfData);
}

TEST_F(VFileStreamTest, OpeningRulesWithOtherStreamsAndOwnersOpenFile) {
  WriteFile(Path("s"), "content");
  VFile file(Colon("s"), 'BINA', 0);
  VFileStream writer(&file, false), other(&file, false), reader(&file, false);
  ASSERT_EQ(writer.OpenWriting(), 0);
  EXPECT_EQ(writer.OpenWriting(), kErrAlreadyOpen);
  EXPECT_EQ(other.OpenWriting(), kErrAlreadyOpen);
  ASSERT_EQ(writer.PutData("CON", 3), 0);
  // A reader of the same file sees what the writer still buffers.
  ASSERT_EQ(reader.OpenReading(), 0);
  char buffer[7];
  int32_t count = 7;
  EXPECT_EQ(reader.GetData(buffer, count), 0);
  EXPECT_EQ(std::string(buffer, 7), "CONtent");
  EXPECT_EQ(reader.CloseReading(), 0);
  EXPECT_EQ(writer.CloseWriting(false), 0);
  EXPECT_EQ(file.GetStream(), nullptr);

  // The owner's read-only file refuses a writer and stays open after a reader.
  ASSERT_EQ(file.Open(1, false), 0);
  EXPECT_EQ(other.OpenWriting(), kErrNotWritable);
  ASSERT_EQ(reader.OpenReading(), 0);
  EXPECT_EQ(reader.CloseReading(), 0);
  EXPECT_EQ(file.GetState(), kPathOpenRead);

  VFileStream none(nullptr, false);
  EXPECT_EQ(none.OpenReading(), kErrNothing);
  EXPECT_EQ(none.OpenWriting(), kErrOpenFailed);
}

TEST_F(VFileStreamTest, MissingFileAndFileAbove4GBAreRefused) {
  VFile missing(Colon("nothing"), 'BINA', 0);
  VFileStream stream(&missing, false);
  EXPECT_EQ(stream.OpenReading(), kErrOpenFailed);

  int fd = ::open(Path("big").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  int rc = ::ftruncate(fd, int64_t(5) << 30);
  ::close(fd);
  if (rc != 0) GTEST_SKIP() << "no sparse 5 GB file here";
  VFile big(Colon("big"), 'BINA', 0);
  VFileStream bigStream(&big, false);
  EXPECT_EQ(bigStream.OpenReading(), kErrNoRoom);
  EXPECT_EQ(bigStream.GetSize(), 0);
  char c;
  int32_t count = 1;
  EXPECT_NE(bigStream.GetData(&c, count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
