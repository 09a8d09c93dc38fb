// Foundation stand-in: autorelease pools, as far as the program uses them. A pool collects
// the objects autoreleased while it is the innermost pool of the running fiber and releases
// them when it is released. Each fiber (language process) has its own stack of pools, so
// interleaved processes never drain each other's pools; the thread's own stack (outside every
// fiber) has one too. Not emulated: the Objective-C runtime (no classes, no messages), pools
// shared between threads.
#pragma once

#include <cstdint>

#include "platform/mac/corefoundation/CoreFoundation.h"

typedef struct NSAutoreleasePoolImpl* NSAutoreleasePoolRef;

// "alloc" + "init": a new innermost pool of the running fiber.
NSAutoreleasePoolRef NSAutoreleasePoolCreate();
// "release": releases the objects of the pool and of every pool made inside it that is still
// there, innermost first, and removes them. A pool of another fiber, or one already gone, is
// ignored.
void NSAutoreleasePoolRelease(NSAutoreleasePoolRef pool);

// Adds one release of the object to the running fiber's innermost pool and returns the object.
// With no pool in place the object is leaked, as the real runtime does, and a line goes to
// standard error.
CFTypeRef CFAutorelease(CFTypeRef object);
// The same for an object of our own, released through its function.
void NSAutoreleaseObject(void* object, void (*release)(void* object));

// The number of pools of the running fiber.
int32_t NSAutoreleasePoolDepth();

// A pool for the span of a scope; every language process body runs inside one.
class CocoaNSAutoReleasePool {
public:
  CocoaNSAutoReleasePool();
  virtual ~CocoaNSAutoReleasePool();
  CocoaNSAutoReleasePool(const CocoaNSAutoReleasePool&) = delete;
  CocoaNSAutoReleasePool& operator=(const CocoaNSAutoReleasePool&) = delete;

private:
  NSAutoreleasePoolRef fPool;
};
