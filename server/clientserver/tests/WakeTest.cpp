// The layer's wake descriptor: readable while a connection has bytes to read, quiet once a poll
// has read them.
#include <gtest/gtest.h>
#include <poll.h>

#include <vector>

#include "server/clientserver/tests/LayerHarness.h"

namespace {

bool Readable(int fd, int milliseconds) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, milliseconds) == 1;
}

}  // namespace

TEST(LayerWake, ReadableWhileBytesWaitForThePoll) {
  LayerPair pair;
  pair.Init();
  ASSERT_TRUE(pair.Start("Wake"));
  auto [c, s] = pair.OpenPair();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(s, nullptr);
  const int fd = pair.server.layer.WakeDescriptor();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pair.server.layer.WakeDescriptor(), fd);
  // Whatever the opening left is read.
  ASSERT_TRUE(pair.PumpUntil([&] { return !Readable(fd, 0); }));
  std::vector<uint8_t> out(100, 7), in(100, 0);
  CommPB send;
  Post(pair.client, send, 10, c, out.data(), int32_t(out.size()));
  for (int i = 0; i < 5000 && send.result == 1; ++i) pair.client.Call(1);
  ASSERT_EQ(send.result, 0);
  // The bytes wake the server's descriptor without a poll of the server (bounded wait).
  EXPECT_TRUE(Readable(fd, 10000));
  EXPECT_EQ(Transfer(pair, pair.server, 9, s, in.data(), int32_t(in.size())), 0);
  EXPECT_EQ(in, out);
  EXPECT_FALSE(Readable(fd, 0));
  // A connection that goes leaves the set: its end wakes the server, the poll settles it.
  CommPB close;
  Post(pair.client, close, 8, c, nullptr, 0);
  EXPECT_TRUE(pair.PumpUntil([&] { return close.result != 1 && !Readable(fd, 0); }));
}
