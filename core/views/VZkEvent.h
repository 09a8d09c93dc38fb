// Events of the library: a reference-counted copy of one classic event record (and the Carbon
// event it came from), a queue that chains such events and an iterator that walks a queue
// through an event mask.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "platform/mac/events/CarbonEvents.h"
#include "platform/mac/events/MacEvents.h"

namespace oldmosa {

// Kind of the program's wheel events (delta in the message).
constexpr EventKind kWheelEventKind = 39;

class VZkEvent : public VObject {
 public:
  // A copy of the record, no system event.
  explicit VZkEvent(const EventRecord& record);
  // Retains the system event; copies the record when given, else converts the system event
  // (all zero when that fails).
  VZkEvent(EventRef systemEvent, const EventRecord* record);
  // A zero record.
  VZkEvent();
  VZkEvent(const VZkEvent&) = delete;
  VZkEvent& operator=(const VZkEvent&) = delete;

  // Adds one reference; answers the new count (0 for null).
  static int32_t Retain(VZkEvent* event);
  // Removes one and deletes the event when the count falls to 0 or below; answers the new
  // count (0 for null).
  static int32_t Release(VZkEvent* event);

  // Carries out the event's own action: false for a plain event.
  virtual bool Perform();

  const EventRecord& GetRecord() const { return *fRecord; }
  EventKind GetKind() const { return fRecord->what; }
  VZkEvent* GetNext() const { return fNext; }
  int32_t GetRefCount() const { return fReferences; }
  bool IsKeyEvent() const { return fIsKey; }
  uint32_t GetSerial() const { return fSerial; }
  EventRef GetSystemEvent() const { return fSystemEvent; }
  // Free for the event's users.
  uint8_t fSpareFlag1 = 0;
  uint8_t fSpareFlag2 = 0;
  uint16_t fSpareWord = 0;

 protected:
  ~VZkEvent() override;

 private:
  friend class VZkEventQueue;
  void Init();

  EventRecord* fRecord;
  VZkEvent* fNext = nullptr;
  int32_t fReferences = 1;
  bool fIsKey = false;
  uint32_t fSerial = 0;
  EventRef fSystemEvent = nullptr;
};

// Chain of events; holds one reference on each queued event.
class VZkEventQueue : public VObject {
 public:
  VZkEventQueue() = default;
  // Pops and releases every event.
  ~VZkEventQueue() override;
  VZkEventQueue(const VZkEventQueue&) = delete;
  VZkEventQueue& operator=(const VZkEventQueue&) = delete;

  // Null ignored; the queue takes a reference.
  void Append(VZkEvent* event);
  // The head with the reference the queue held; null when empty.
  VZkEvent* PopFront();
  // Unlinks the event that follows `previous`; the tail moves back when the event was the tail.
  // The reference of the link is the caller's.
  void RemoveAfter(VZkEvent* event, VZkEvent* previous);
  int32_t Count() const;
  VZkEvent* GetHead() const { return fHead; }
  VZkEvent* GetTail() const { return fTail; }

 private:
  VZkEvent* fHead = nullptr;
  VZkEvent* fTail = nullptr;
};

// Walks a queue through an event mask: kinds 1 to 15 by bit value 1 << (kind - 1) (0x0002 is
// the mouse-up, not the classic mDownMask), kind 23 by 0x400, any other kind only with the
// mask -1 (0xFFFF).
class VZkEventIterator : public VObject {
 public:
  // Positions on the first event that the mask accepts.
  VZkEventIterator(VZkEventQueue* queue, uint16_t mask);

  static bool MaskAccepts(uint16_t mask, EventKind kind);

  VZkEvent* Current() const { return fCurrent; }
  // Moves to the next accepted event; answers it (null at the end).
  VZkEvent* Next();
  // Takes the current event out of the queue; the caller releases the reference it gets. The
  // iterator then stands before the following event (Next reaches it).
  VZkEvent* RemoveCurrent();

 private:
  void SkipRejected();

  VZkEventQueue* fQueue;
  VZkEvent* fCurrent = nullptr;
  VZkEvent* fPrevious = nullptr;
  uint16_t fMask;
  bool fBeforeCurrent = false;  // after RemoveCurrent: fCurrent is the next one, not yet visited
};

}  // namespace oldmosa
