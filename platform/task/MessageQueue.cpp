// Task message queue over a mutex-guarded deque and an eventfd counter.
#include "platform/task/MessageQueue.h"

#include "platform/task/TickClock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace zk::task {

MessageQueue::MessageQueue() { fEventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

MessageQueue::~MessageQueue() {
  Close();
  if (fEventFd >= 0) close(fEventFd);
}

bool MessageQueue::Post(QueuedItem* item) {
  if (item == nullptr || fEventFd < 0) return false;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fClosed) return false;
    fItems.push_back(item);
  }
  Wake();
  return true;
}

QueuedItem* MessageQueue::Take() {
  std::lock_guard<std::mutex> lock(fMutex);
  if (fItems.empty()) return nullptr;
  QueuedItem* item = fItems.front();
  fItems.pop_front();
  return item;
}

bool MessageQueue::IsAnyPending() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return !fItems.empty();
}

size_t MessageQueue::Count() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fItems.size();
}

void MessageQueue::Wake() {
  if (fEventFd < 0) return;
  const uint64_t one = 1;
  // The counter only saturates after 2^64-2 wakes; EAGAIN then still leaves it readable.
  while (write(fEventFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void MessageQueue::DrainWakes() {
  uint64_t count;
  while (read(fEventFd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

bool MessageQueue::Wait(int64_t timeoutMicroseconds) {
  if (fEventFd < 0) return IsAnyPending();
  const int64_t deadline =
      timeoutMicroseconds < 0 ? -1 : TickClock::RealMicroseconds() + timeoutMicroseconds;
  for (;;) {
    if (IsAnyPending()) return true;
    int waitMs = -1;
    if (deadline >= 0) {
      const int64_t left = deadline - TickClock::RealMicroseconds();
      if (left <= 0) return false;
      const int64_t ms = (left + 999) / 1000;
      waitMs = ms > INT_MAX ? INT_MAX : int(ms);
    }
    pollfd p{fEventFd, POLLIN, 0};
    const int r = poll(&p, 1, waitMs);
    if (r < 0 && errno != EINTR) return IsAnyPending();
    if (r > 0) {
      DrainWakes();
      return true;
    }
  }
}

void MessageQueue::Close() {
  std::deque<QueuedItem*> items;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fClosed = true;
    items.swap(fItems);
  }
  for (QueuedItem* item : items) item->Discard();
  Wake();
}

bool MessageQueue::IsClosed() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fClosed;
}

}  // namespace zk::task
