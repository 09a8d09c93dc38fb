// Events, event queues and event iterators.
#include "core/views/VZkEvent.h"

#include <cstring>

namespace oldmosa {

namespace {

uint32_t gNextSerial = 0;

// The Carbon events of this build carry no classic record of their own.
bool ConvertSystemEvent(EventRef, EventRecord*) { return false; }

}  // namespace

VZkEvent::VZkEvent(const EventRecord& record) : fRecord(new EventRecord(record)) { Init(); }

VZkEvent::VZkEvent(EventRef systemEvent, const EventRecord* record) : fRecord(new EventRecord{}) {
  if (systemEvent != nullptr) fSystemEvent = RetainEvent(systemEvent);
  if (record != nullptr) {
    *fRecord = *record;
  } else if (!ConvertSystemEvent(systemEvent, fRecord)) {
    *fRecord = EventRecord{};
  }
  Init();
}

VZkEvent::VZkEvent() : fRecord(new EventRecord{}) { Init(); }

void VZkEvent::Init() {
  fSerial = ++gNextSerial;
  fReferences = 1;
  fNext = nullptr;
  fSpareFlag1 = fSpareFlag2 = 0;
  fSpareWord = 0;
  fIsKey = fRecord->what == keyDown || fRecord->what == autoKey;
}

VZkEvent::~VZkEvent() {
  if (fSystemEvent != nullptr) ReleaseEvent(fSystemEvent);
  delete fRecord;
}

int32_t VZkEvent::Retain(VZkEvent* event) {
  if (event == nullptr) return 0;
  return ++event->fReferences;
}

int32_t VZkEvent::Release(VZkEvent* event) {
  if (event == nullptr) return 0;
  const int32_t count = --event->fReferences;
  if (count <= 0) {
    delete event;
    return 0;
  }
  return count;
}

bool VZkEvent::Perform() { return false; }

// ---- Queue

VZkEventQueue::~VZkEventQueue() {
  while (VZkEvent* event = PopFront()) VZkEvent::Release(event);
}

void VZkEventQueue::Append(VZkEvent* event) {
  if (event == nullptr) return;
  VZkEvent::Retain(event);
  if (fTail != nullptr) {
    fTail->fNext = event;
  } else {
    fHead = event;
  }
  fTail = event;
}

VZkEvent* VZkEventQueue::PopFront() {
  VZkEvent* head = fHead;
  if (head == nullptr) return nullptr;
  // The head pointer takes over the reference of the old head's link.
  fHead = head->fNext;
  head->fNext = nullptr;
  if (fTail == head) fTail = nullptr;
  return head;
}

void VZkEventQueue::RemoveAfter(VZkEvent* event, VZkEvent* previous) {
  if (event == nullptr || previous == nullptr || previous->fNext != event) return;
  previous->fNext = event->fNext;
  event->fNext = nullptr;
  if (fTail == event) fTail = previous;
}

int32_t VZkEventQueue::Count() const {
  int32_t n = 0;
  for (VZkEvent* e = fHead; e != nullptr; e = e->fNext) ++n;
  return n;
}

// ---- Iterator

VZkEventIterator::VZkEventIterator(VZkEventQueue* queue, uint16_t mask) : fQueue(queue), fMask(mask) {
  fCurrent = queue != nullptr ? queue->GetHead() : nullptr;
  SkipRejected();
}

bool VZkEventIterator::MaskAccepts(uint16_t mask, EventKind kind) {
  if (mask == 0xFFFF) return true;
  // Kind k (1 to 15) is bit k counted from 1: 0x0002 accepts the mouse-up (kind 2).
  if (kind >= 1 && kind < 16) return (mask & (1u << (kind - 1))) != 0;
  if (kind == kHighLevelEvent) return (mask & 0x0400) != 0;
  return false;
}

void VZkEventIterator::SkipRejected() {
  while (fCurrent != nullptr && !MaskAccepts(fMask, fCurrent->GetKind())) {
    fPrevious = fCurrent;
    fCurrent = fCurrent->GetNext();
  }
}

VZkEvent* VZkEventIterator::Next() {
  if (fBeforeCurrent) {
    fBeforeCurrent = false;
  } else if (fCurrent != nullptr) {
    fPrevious = fCurrent;
    fCurrent = fCurrent->GetNext();
  }
  SkipRejected();
  return fCurrent;
}

VZkEvent* VZkEventIterator::RemoveCurrent() {
  VZkEvent* event = fBeforeCurrent ? nullptr : fCurrent;
  if (event == nullptr || fQueue == nullptr) return nullptr;
  VZkEvent* following = event->GetNext();
  if (fPrevious == nullptr) {
    fQueue->PopFront();
  } else {
    fQueue->RemoveAfter(event, fPrevious);
  }
  fCurrent = following;
  fBeforeCurrent = true;
  return event;
}

}  // namespace oldmosa
