// Task message queue: any thread posts, the owning task takes in order; eventfd wake-up.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

namespace zk::task {

// One queued message. The queue owns an item from Post until it is taken; items
// still queued when the queue closes are handed to Discard.
class QueuedItem {
public:
  virtual ~QueuedItem() = default;
  virtual void Discard() { delete this; }
};

class MessageQueue {
public:
  MessageQueue();
  ~MessageQueue();  // discards what is still queued
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Any thread: appends the item and wakes a waiter. False (the item is not taken)
  // when the queue is closed or has no wake-up descriptor.
  bool Post(QueuedItem* item);
  // The oldest item, removed; null when none.
  QueuedItem* Take();
  bool IsAnyPending() const;
  size_t Count() const;

  // Any thread: wakes a waiter without a message.
  void Wake();
  // Blocks the calling thread until an item is pending or Wake was called, for at most
  // timeoutMicroseconds (negative: no limit). True when woken or something is pending.
  bool Wait(int64_t timeoutMicroseconds);

  // Readable while something was posted or a wake is pending; for the main task's
  // event wait (poll it together with the other descriptors).
  int GetWakeDescriptor() const { return fEventFd; }

  // Refuses further posts and discards the queued items, oldest first.
  void Close();
  bool IsClosed() const;

private:
  void DrainWakes();

  mutable std::mutex fMutex;
  std::deque<QueuedItem*> fItems;
  bool fClosed = false;
  int fEventFd = -1;
};

}  // namespace zk::task
