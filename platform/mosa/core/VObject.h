// Root object and reference counting of the framework.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mosa {

class VString;

// Base of every framework object; polymorphic, no data.
class VObject {
public:
  VObject() = default;
  VObject(const VObject&) = default;
  VObject& operator=(const VObject&) = default;
  virtual ~VObject() = default;
  // A short text about the object for logs; the base gives its class name.
  virtual VString& DebugDump(VString& out) const;
};

// Base of objects whose fields start at zero: the storage is cleared before construction,
// so every field a constructor does not set is 0, false or null.
class VObjectCleared : public VObject {
public:
  static void* operator new(size_t size);
  static void operator delete(void* p) noexcept;
};

// Intrusive reference count: 1 after construction; Release deletes at zero.
// The count is atomic: objects may be handed between the main task and server threads.
class IRefCountable {
public:
  IRefCountable() = default;
  IRefCountable(const IRefCountable&) : fRefCount(1) {}
  IRefCountable& operator=(const IRefCountable&) { return *this; }
  virtual ~IRefCountable() = default;

  int32_t Retain(const char* /*debugInfo*/ = nullptr) const {
    return fRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  int32_t Release(const char* /*debugInfo*/ = nullptr) const {
    int32_t n = fRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) {
      DoOnRefCountZero();
    }
    return n;
  }
  int32_t GetRefCount() const { return fRefCount.load(std::memory_order_relaxed); }

protected:
  // Called once the count reaches zero; deletes the object by default.
  // g++ 12 wrongly flags this delete when the count is a second base (the destructor is virtual).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
  virtual void DoOnRefCountZero() const { delete this; }
#pragma GCC diagnostic pop

private:
  mutable std::atomic<int32_t> fRefCount{1};
};

// Releases *p (when not null) and clears it.
template <class T>
inline void ReleaseRefCountable(T** p) {
  if (p != nullptr && *p != nullptr) {
    (*p)->Release();
    *p = nullptr;
  }
}

// Retains the new object before releasing the old one.
template <class T>
inline void CopyRefCountable(T** dst, T* src) {
  if (*dst != src) {
    if (src) src->Retain();
    if (*dst) (*dst)->Release();
    *dst = src;
  }
}

// Smart holder of a counted object: adopts a reference (Retain*/New* results).
template <class T>
class VRefPtr {
public:
  VRefPtr() = default;
  explicit VRefPtr(T* adopted) : fPtr(adopted) {}
  VRefPtr(const VRefPtr& o) : fPtr(o.fPtr) { if (fPtr) fPtr->Retain(); }
  VRefPtr(VRefPtr&& o) noexcept : fPtr(o.fPtr) { o.fPtr = nullptr; }
  ~VRefPtr() { if (fPtr) fPtr->Release(); }
  VRefPtr& operator=(VRefPtr o) noexcept { T* t = fPtr; fPtr = o.fPtr; o.fPtr = t; return *this; }
  static VRefPtr Retained(T* p) { if (p) p->Retain(); return VRefPtr(p); }
  T* Get() const { return fPtr; }
  T* operator->() const { return fPtr; }
  T& operator*() const { return *fPtr; }
  explicit operator bool() const { return fPtr != nullptr; }
  T* Forget() { T* p = fPtr; fPtr = nullptr; return p; }

private:
  T* fPtr = nullptr;
};

}  // namespace mosa
