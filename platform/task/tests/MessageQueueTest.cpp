#include "platform/task/MessageQueue.h"
#include "platform/task/TickClock.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <thread>
#include <vector>

using zk::task::MessageQueue;
using zk::task::QueuedItem;
using zk::task::TickClock;

namespace {

struct Numbered : QueuedItem {
  Numbered(int poster, int n, std::atomic<int>* discarded = nullptr)
      : poster(poster), n(n), discarded(discarded) {}
  void Discard() override {
    if (discarded) ++*discarded;
    delete this;
  }
  int poster, n;
  std::atomic<int>* discarded;
};

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(MessageQueue, PostsFromOtherThreadsWakeTheOwnerAndKeepTheirOrder) {
  constexpr int kPosters = 4, kEach = 500;
  MessageQueue q;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&q, p] {
      for (int i = 0; i < kEach; ++i) {
        ASSERT_TRUE(q.Post(new Numbered(p, i)));
        if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  std::vector<int> next(kPosters, 0);
  int taken = 0;
  const int64_t giveUp = TickClock::RealMicroseconds() + 10'000'000;
  while (taken < kPosters * kEach && TickClock::RealMicroseconds() < giveUp) {
    q.Wait(1'000'000);
    while (QueuedItem* item = q.Take()) {
      auto* m = static_cast<Numbered*>(item);
      EXPECT_EQ(m->n, next[m->poster]) << "poster " << m->poster;
      next[m->poster] = m->n + 1;
      ++taken;
      delete m;
    }
  }
  for (auto& t : posters) t.join();
  EXPECT_EQ(taken, kPosters * kEach);
  EXPECT_FALSE(q.IsAnyPending());
}

TEST(MessageQueue, WaitEndsWhenAnotherThreadPostsOrWakes) {
  MessageQueue q;
  for (bool post : {true, false}) {
    SCOPED_TRACE(post);
    const int64_t start = TickClock::RealMicroseconds();
    std::thread t([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (post) {
        q.Post(new Numbered(0, 0));
      } else {
        q.Wake();
      }
    });
    EXPECT_TRUE(q.Wait(10'000'000));
    const int64_t waited = TickClock::RealMicroseconds() - start;
    t.join();
    EXPECT_GE(waited, 20'000);
    EXPECT_LT(waited, 5'000'000);
    EXPECT_EQ(q.IsAnyPending(), post);
    delete q.Take();
  }
}

TEST(MessageQueue, WaitTimesOutAndTheDescriptorShowsPosts) {
  MessageQueue q;
  ASSERT_GE(q.GetWakeDescriptor(), 0);
  EXPECT_FALSE(Readable(q.GetWakeDescriptor()));
  const int64_t start = TickClock::RealMicroseconds();
  EXPECT_FALSE(q.Wait(20'000));
  EXPECT_GE(TickClock::RealMicroseconds() - start, 20'000);

  q.Post(new Numbered(0, 1));
  EXPECT_TRUE(Readable(q.GetWakeDescriptor()));
  EXPECT_TRUE(q.Wait(0));
  EXPECT_EQ(q.Count(), 1u);
  delete q.Take();
  EXPECT_EQ(q.Take(), nullptr);
}

TEST(MessageQueue, CloseDiscardsQueuedItemsAndRefusesPosts) {
  std::atomic<int> discarded{0};
  {
    MessageQueue q;
    for (int i = 0; i < 3; ++i) q.Post(new Numbered(0, i, &discarded));
    q.Close();
    EXPECT_EQ(discarded, 3);
    EXPECT_TRUE(q.IsClosed());
    Numbered refused(0, 9);
    EXPECT_FALSE(q.Post(&refused));  // the caller keeps what was refused
    EXPECT_FALSE(q.Post(nullptr));
  }
  {
    MessageQueue q;
    q.Post(new Numbered(0, 0, &discarded));
  }  // destruction discards too
  EXPECT_EQ(discarded, 4);
}

}  // namespace
