// Generic lists of the older library: array, chain and sorted lists, their iterators and
// the typed item reference. Elements are copied by value; positions count from 1.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/values/VValueMultiple.h"

namespace oldmosa {

template <class T>
class VIteratorOf;
template <class T>
class VItemRefOf;

// The list interface: a multiple value of element kind -1.
template <class T>
class VListOf : public VValueMultiple {
  static_assert(std::is_trivially_copyable_v<T>, "list elements are moved as bytes");

 public:
  VListOf() : VValueMultiple(-1) {}
  ~VListOf() override = default;

  int32_t GetCount() const override = 0;
  VItemRef* NewItemRef() override;
  virtual bool IsEmpty() const = 0;
  virtual void Add(const T& element) = 0;
  virtual void AddFirst(const T& element) = 0;
  virtual void AddLast(const T& element) = 0;
  virtual void Insert(const T& element, int32_t position) = 0;
  virtual T GetFirst() const = 0;
  virtual T GetLast() const = 0;
  virtual T GetAt(int32_t position) const = 0;
  virtual void SetAt(const T& element, int32_t position) = 0;
  virtual void RemoveAt(int32_t position, bool keep) = 0;
  virtual void RemoveAll(bool keep) = 0;
  // New iterator owned by the caller, before the first element, then SetPosition(start).
  virtual VIteratorOf<T>* NewIterator(int32_t start) = 0;
  virtual void InsertAfter(const T& element, const T& reference) = 0;
  virtual void InsertBefore(const T& element, const T& reference) = 0;
  // First position holding an element Equals to it, else 0.
  virtual int32_t Find(const T& element) const = 0;
  virtual T FindElement(const T& element) const = 0;
  virtual T GetNext(const T& reference) const = 0;
  virtual T GetPrevious(const T& reference) const = 0;
  virtual void Remove(const T& element, bool keep) = 0;
  virtual bool IsUnique() const = 0;
  virtual void SetUnique(bool unique) = 0;
  // The two elements' bytes are equal.
  virtual bool Equals(const T* a, const T* b) const { return std::memcmp(a, b, sizeof(T)) == 0; }
  // Does nothing: lists do not own their elements unless a subclass says so.
  virtual void DisposeElement(T*) {}

  // The element every failed query answers: all bytes 0.
  static T NullElement() {
    T t;
    std::memset(static_cast<void*>(&t), 0, sizeof(T));
    return t;
  }
};

// Cursor over a list; moving operations answer the element reached or the null element.
template <class T>
class VIteratorOf : public VObject {
 public:
  ~VIteratorOf() override = default;
  virtual void SetList(VListOf<T>* list) = 0;
  virtual T Next() = 0;
  virtual T Current() = 0;
  virtual T Previous() = 0;
  virtual T First() = 0;
  virtual T Last() = 0;
  virtual T SetTo(const T& element) = 0;
  virtual T SetPosition(int32_t position) = 0;
  virtual int32_t GetPosition() const = 0;
};

// The list in one memory handle, grown 11 elements beyond the new count at a time.
template <class T>
class VArrayListOf : public VListOf<T> {
 public:
  VArrayListOf() { fElements = GetMemoryMgr()->NewHandle(0, 0); }
  // Never destroys the elements: owners call RemoveAll(false) first.
  ~VArrayListOf() override {
    RemoveAllElements(true);
    if (fElements != nullptr) GetMemoryMgr()->DisposeHandle(fElements);
  }

  int32_t GetCount() const override { return fCount; }
  bool IsEmpty() const override { return fCount == 0; }
  void Add(const T& element) override { Insert(element, fCount + 1); }
  void AddFirst(const T& element) override { Insert(element, 1); }
  void AddLast(const T& element) override { Insert(element, fCount + 1); }
  void Insert(const T& element, int32_t position) override { InsertElement(element, position); }
  T GetFirst() const override { return GetAt(1); }
  T GetLast() const override { return GetAt(fCount); }
  T GetAt(int32_t position) const override {
    if (position < 1 || position > fCount) return VListOf<T>::NullElement();
    T t;
    std::memcpy(static_cast<void*>(&t), Slot(position), sizeof(T));
    return t;
  }
  void SetAt(const T& element, int32_t position) override {
    if (position >= 1 && position <= fCount) std::memcpy(Slot(position), &element, sizeof(T));
  }
  void RemoveAt(int32_t position, bool keep) override {
    if (position < 1 || position > fCount) return;
    if (!keep) this->DisposeElement(reinterpret_cast<T*>(Slot(position)));
    std::memmove(Slot(position), Slot(position + 1), size_t(fCount - position) * sizeof(T));
    --fCount;
  }
  void RemoveAll(bool keep) override { RemoveAllElements(keep); }
  VIteratorOf<T>* NewIterator(int32_t start) override;
  void InsertAfter(const T& element, const T& reference) override {
    this->Insert(element, this->Find(reference) + 1);
  }
  void InsertBefore(const T& element, const T& reference) override {
    this->Insert(element, this->Find(reference));
  }
  int32_t Find(const T& element) const override {
    for (int32_t i = 1; i <= fCount; ++i) {
      if (this->Equals(reinterpret_cast<const T*>(Slot(i)), &element)) return i;
    }
    return 0;
  }
  T FindElement(const T& element) const override {
    int32_t at = this->Find(element);
    return at > 0 ? GetAt(at) : VListOf<T>::NullElement();
  }
  T GetNext(const T& reference) const override { return GetAt(this->Find(reference) + 1); }
  T GetPrevious(const T& reference) const override { return GetAt(this->Find(reference) - 1); }
  void Remove(const T& element, bool keep) override { this->RemoveAt(this->Find(element), keep); }
  bool IsUnique() const override { return fUnique; }
  void SetUnique(bool unique) override { fUnique = unique; }

  int32_t GetCapacity() const { return fCapacity; }

 protected:
  char* Slot(int32_t position) const { return *fElements + size_t(position - 1) * sizeof(T); }

  // Stores at min(max(position, 1), count + 1) unless the unique flag finds it held.
  void InsertElement(const T& element, int32_t position) {
    if (fUnique && this->Find(element) > 0) return;
    if (fCount >= kMaxCount) return;
    int32_t target = position <= 0 ? 1 : (position > fCount + 1 ? fCount + 1 : position);
    if (fCapacity < fCount + 1) {
      int32_t capacity = fCount + 11;
      VMemoryMgr* mgr = GetMemoryMgr();
      if (fElements == nullptr) fElements = mgr->NewHandle(0, 0);
      if (fElements == nullptr || !mgr->SetHandleSizeClear(fElements, capacity * int32_t(sizeof(T)))) return;
      fCapacity = capacity;
    }
    std::memmove(Slot(target + 1), Slot(target), size_t(fCount - target + 1) * sizeof(T));
    std::memcpy(Slot(target), &element, sizeof(T));
    ++fCount;
  }

  void RemoveAllElements(bool keep) {
    if (!keep) {
      for (int32_t i = fCount; i >= 1; --i) this->DisposeElement(reinterpret_cast<T*>(Slot(i)));
    }
    if (fElements != nullptr) GetMemoryMgr()->SetHandleSize(fElements, 0);
    fCount = 0;
    fReserved = 0;
    fCapacity = 0;
  }

  // Largest count whose handle size stays within 32 bits.
  static constexpr int32_t kMaxCount = int32_t(INT32_MAX / sizeof(T)) - 11;

  Handle fElements = nullptr;
  int32_t fCount = 0;
  int32_t fReserved = 0;
  int32_t fCapacity = 0;
  bool fUnique = false;
};

// Array list of owned object pointers: Equals compares the pointers, DisposeElement
// destroys the object.
template <class T>
class VArrayListPtrOf : public VArrayListOf<T*> {
 public:
  bool Equals(T* const* a, T* const* b) const override { return *a == *b; }
  void DisposeElement(T** element) override {
    if (*element != nullptr) delete *element;
  }
};

// Iterator over an array list: position -1 before the first, 0 off the list.
template <class T>
class VArrayIteratorOf : public VIteratorOf<T> {
 public:
  explicit VArrayIteratorOf(VListOf<T>* list = nullptr) : fList(list) {}
  void SetList(VListOf<T>* list) override {
    fList = list;
    fPosition = -1;
  }
  T Next() override {
    if (fPosition == -1) return First();
    if (fPosition < Count()) {
      ++fPosition;
      return fList->GetAt(fPosition);
    }
    fPosition = 0;
    return VListOf<T>::NullElement();
  }
  T Current() override {
    if (fPosition == -1) return First();
    if (fPosition >= 1 && fPosition <= Count()) return fList->GetAt(fPosition);
    return VListOf<T>::NullElement();
  }
  T Previous() override {
    if (fPosition == -1) return Last();
    if (fPosition > 1) {
      --fPosition;
      return fList->GetAt(fPosition);
    }
    fPosition = 0;
    return VListOf<T>::NullElement();
  }
  T First() override {
    fPosition = Count() > 0 ? 1 : 0;
    return At();
  }
  T Last() override {
    fPosition = Count();
    return At();
  }
  T SetTo(const T& element) override {
    fPosition = fList != nullptr ? fList->Find(element) : 0;
    return At();
  }
  T SetPosition(int32_t position) override {
    if (position == -1) fPosition = -1;
    else if (position < 0 || position > Count()) fPosition = 0;
    else fPosition = position;
    return At();
  }
  int32_t GetPosition() const override { return fPosition; }

 private:
  int32_t Count() const { return fList != nullptr ? fList->GetCount() : 0; }
  T At() const {
    return fPosition >= 1 && fPosition <= Count() ? fList->GetAt(fPosition) : VListOf<T>::NullElement();
  }

  VListOf<T>* fList;
  int32_t fPosition = -1;
};

template <class T>
VIteratorOf<T>* VArrayListOf<T>::NewIterator(int32_t start) {
  auto* it = new VArrayIteratorOf<T>(this);  // the class allocator answers null on failure
  if (it != nullptr) it->SetPosition(start);
  return it;
}

template <class T>
class VChainIteratorOf;

// The list over a doubly linked chain of nodes.
template <class T>
class VChainListOf : public VListOf<T> {
 public:
  struct Node {
    Node* fPrevious;
    Node* fNext;
    T fElement;
  };

  VChainListOf() = default;
  ~VChainListOf() override { RemoveAllNodes(true); }

  int32_t GetCount() const override { return fCount; }
  bool IsEmpty() const override { return fCount == 0; }
  void Add(const T& element) override { this->AddLast(element); }
  void AddFirst(const T& element) override { this->Insert(element, 1); }
  void AddLast(const T& element) override { this->Insert(element, fCount + 1); }
  void Insert(const T& element, int32_t position) override {
    if (fUnique && this->Find(element) > 0) return;
    if (fCount == INT32_MAX) return;
    Node* node = new (std::nothrow) Node{nullptr, nullptr, element};
    if (node == nullptr) return;
    int32_t target = position <= 0 ? 1 : (position > fCount + 1 ? fCount + 1 : position);
    Node* before = target <= fCount ? NodeAt(target) : nullptr;  // node that will follow
    node->fNext = before;
    node->fPrevious = before != nullptr ? before->fPrevious : fLast;
    if (node->fPrevious != nullptr) node->fPrevious->fNext = node;
    else fFirst = node;
    if (before != nullptr) before->fPrevious = node;
    else fLast = node;
    ++fCount;
  }
  T GetFirst() const override { return fFirst != nullptr ? fFirst->fElement : VListOf<T>::NullElement(); }
  T GetLast() const override { return fLast != nullptr ? fLast->fElement : VListOf<T>::NullElement(); }
  T GetAt(int32_t position) const override {
    Node* node = NodeAt(position);
    return node != nullptr ? node->fElement : VListOf<T>::NullElement();
  }
  void SetAt(const T& element, int32_t position) override {
    if (Node* node = NodeAt(position)) node->fElement = element;
  }
  void RemoveAt(int32_t position, bool keep) override {
    Node* node = NodeAt(position);
    if (node == nullptr) return;
    if (node->fPrevious != nullptr) node->fPrevious->fNext = node->fNext;
    else fFirst = node->fNext;
    if (node->fNext != nullptr) node->fNext->fPrevious = node->fPrevious;
    else fLast = node->fPrevious;
    --fCount;
    if (!keep) this->DisposeElement(&node->fElement);
    delete node;
  }
  void RemoveAll(bool keep) override { RemoveAllNodes(keep); }
  VIteratorOf<T>* NewIterator(int32_t start) override;
  void InsertAfter(const T& element, const T& reference) override {
    this->Insert(element, this->Find(reference) + 1);
  }
  void InsertBefore(const T& element, const T& reference) override {
    this->Insert(element, this->Find(reference));
  }
  int32_t Find(const T& element) const override {
    int32_t i = 1;
    for (Node* node = fFirst; node != nullptr; node = node->fNext, ++i) {
      if (this->Equals(&node->fElement, &element)) return i;
    }
    return 0;
  }
  T FindElement(const T& element) const override {
    int32_t at = this->Find(element);
    return at > 0 ? GetAt(at) : VListOf<T>::NullElement();
  }
  T GetNext(const T& reference) const override { return GetAt(this->Find(reference) + 1); }
  T GetPrevious(const T& reference) const override { return GetAt(this->Find(reference) - 1); }
  void Remove(const T& element, bool keep) override { this->RemoveAt(this->Find(element), keep); }
  bool IsUnique() const override { return fUnique; }
  void SetUnique(bool unique) override { fUnique = unique; }

  Node* GetFirstNode() const { return fFirst; }
  Node* GetLastNode() const { return fLast; }
  // Walks from the nearer end; null outside 1..count.
  Node* NodeAt(int32_t position) const {
    if (position < 1 || position > fCount) return nullptr;
    Node* node;
    if (position <= fCount / 2) {
      node = fFirst;
      for (int32_t i = 1; i < position; ++i) node = node->fNext;
    } else {
      node = fLast;
      for (int32_t i = fCount; i > position; --i) node = node->fPrevious;
    }
    return node;
  }

 protected:
  void RemoveAllNodes(bool keep) {
    Node* node = fFirst;
    fFirst = fLast = nullptr;
    fCount = 0;
    while (node != nullptr) {
      Node* next = node->fNext;
      if (!keep) this->DisposeElement(&node->fElement);
      delete node;
      node = next;
    }
  }

  Node* fFirst = nullptr;
  Node* fLast = nullptr;
  int32_t fCount = 0;
  bool fUnique = false;
};

// Chain list of owned object pointers.
template <class T>
class VChainListPtrOf : public VChainListOf<T*> {
 public:
  bool Equals(T* const* a, T* const* b) const override { return *a == *b; }
  void DisposeElement(T** element) override {
    if (*element != nullptr) delete *element;
  }
};

// Iterator over a chain list. Off the list after the last element, it stays off.
template <class T>
class VChainIteratorOf : public VIteratorOf<T> {
  using Node = typename VChainListOf<T>::Node;

 public:
  explicit VChainIteratorOf(VChainListOf<T>* list = nullptr)
      : fList(list), fBefore(list != nullptr), fPosition(list != nullptr ? -1 : 0) {}
  void SetList(VListOf<T>* list) override {
    fList = dynamic_cast<VChainListOf<T>*>(list);
    fBefore = fList != nullptr;
    fNode = nullptr;
    fPosition = fBefore ? -1 : 0;
  }
  T Next() override {
    if (fBefore) return First();
    if (fNode != nullptr) {
      fNode = fNode->fNext;
      fPosition = fNode != nullptr ? fPosition + 1 : 0;
    }
    return Element();
  }
  T Current() override {
    if (fBefore) return First();
    return Element();
  }
  T Previous() override {
    if (fBefore) return Last();
    if (fNode != nullptr) {
      fNode = fNode->fPrevious;
      fPosition = fNode != nullptr ? fPosition - 1 : 0;
    }
    return Element();
  }
  T First() override {
    fBefore = false;
    fNode = fList != nullptr ? fList->GetFirstNode() : nullptr;
    fPosition = fNode != nullptr ? 1 : 0;
    return Element();
  }
  T Last() override {
    fBefore = false;
    fNode = fList != nullptr ? fList->GetLastNode() : nullptr;
    fPosition = fNode != nullptr ? fList->GetCount() : 0;
    return Element();
  }
  T SetTo(const T& element) override {
    fBefore = false;
    fNode = nullptr;
    fPosition = 0;
    int32_t i = 1;
    for (Node* node = fList != nullptr ? fList->GetFirstNode() : nullptr; node != nullptr; node = node->fNext, ++i) {
      if (fList->Equals(&node->fElement, &element)) {
        fNode = node;
        fPosition = i;
        break;
      }
    }
    return Element();
  }
  T SetPosition(int32_t position) override {
    if (position == -1 && fList != nullptr) {
      fBefore = true;
      fNode = nullptr;
      fPosition = -1;
      return VListOf<T>::NullElement();
    }
    fBefore = false;
    fNode = fList != nullptr ? fList->NodeAt(position) : nullptr;
    fPosition = fNode != nullptr ? position : 0;
    return Element();
  }
  int32_t GetPosition() const override { return fPosition; }

 private:
  T Element() const { return fNode != nullptr ? fNode->fElement : VListOf<T>::NullElement(); }

  VChainListOf<T>* fList;
  bool fBefore;  // before the first element
  Node* fNode = nullptr;
  int32_t fPosition;
};

template <class T>
VIteratorOf<T>* VChainListOf<T>::NewIterator(int32_t start) {
  auto* it = new VChainIteratorOf<T>(this);
  if (it != nullptr) it->SetPosition(start);
  return it;
}

// Array list kept in the order of CompareElements; every insertion goes through Add.
template <class T>
class VSortedListOf : public VArrayListOf<T> {
 public:
  // -1 when the element sorts before the key, 0 equal, 1 after.
  virtual int32_t CompareElements(const T* element, const T* key) const = 0;
  // Second comparison, unused by this program's lists.
  virtual int32_t CompareKeys(const void*, const void*) const { return kValuesNotComparable; }

  void Add(const T& element) override {
    if (this->fUnique && Find(element) > 0) return;
    // After the elements that compare equal, so equal elements keep their order of arrival.
    int32_t low = 1, high = this->fCount;
    while (low <= high) {
      int32_t middle = low + (high - low) / 2;
      if (CompareElements(reinterpret_cast<const T*>(this->Slot(middle)), &element) <= 0) low = middle + 1;
      else high = middle - 1;
    }
    this->InsertElement(element, low);
  }
  void AddFirst(const T& element) override { Add(element); }
  void AddLast(const T& element) override { Add(element); }
  void Insert(const T& element, int32_t) override { Add(element); }
  void InsertAfter(const T& element, const T&) override { Add(element); }
  void InsertBefore(const T& element, const T&) override { Add(element); }
  int32_t Find(const T& element) const override {
    int32_t low = 1, high = this->fCount;
    while (low <= high) {
      int32_t middle = low + (high - low) / 2;
      int32_t c = CompareElements(reinterpret_cast<const T*>(this->Slot(middle)), &element);
      if (c == 0) return middle;
      if (c < 0) low = middle + 1;
      else high = middle - 1;
    }
    return 0;
  }
};

// Item reference bound to one list.
template <class T>
class VItemRefOf : public VItemRef {
 public:
  explicit VItemRefOf(VListOf<T>* list) : fList(list) {}

  VValueMultiple* GetList() const override { return fList; }
  int16_t GetElementKind() const override {
    return fChild != nullptr ? fChild->GetElementKind() : fList->GetElementKind();
  }
  VItemRef* Clone() const override {
    VItemRef* copy = fList->NewItemRefAt(1, kItemMove_ToFlatPosition);
    auto* typed = dynamic_cast<VItemRefOf<T>*>(copy);
    if (typed == nullptr) {
      delete copy;
      return nullptr;
    }
    typed->CloseChild();
    typed->fLevel = fLevel;
    typed->fIndex = fIndex;
    typed->fOutOfRange = fOutOfRange;
    if (fChild != nullptr) {
      typed->fChild = fChild->Clone();
      if (typed->fChild == nullptr) {
        delete typed;
        return nullptr;
      }
    }
    return typed;
  }
  bool IsLast() const override { return fIndex == fList->GetCount(); }
  bool IsFirst() const override { return fIndex == 1; }

 private:
  VListOf<T>* fList;
};

template <class T>
VItemRef* VListOf<T>::NewItemRef() {
  return new VItemRefOf<T>(this);
}

}  // namespace oldmosa
