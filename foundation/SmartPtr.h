// Intrusive reference counting for cached engine data (shapes, terrain materials and
// textures). The counts are atomic: terrain cache callbacks take and drop references on
// the volume reader's worker thread while the main thread renders.
#pragma once

#include <atomic>

#include "foundation/Types.h"

class SmartPtrBase {
 public:
  SmartPtrBase() = default;
  // A copy is a new object: it starts unreferenced, and assignment leaves each count alone.
  SmartPtrBase(const SmartPtrBase&) {}
  SmartPtrBase& operator=(const SmartPtrBase&) { return *this; }
  virtual ~SmartPtrBase() = default;

  void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; the last one deletes the object.
  void Release() {
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  u32 GetRefCount() const { return refCount.load(std::memory_order_relaxed); }

 private:
  std::atomic<u32> refCount{0};
};

template <typename T>
class TSmartPtr {
 public:
  TSmartPtr() = default;
  TSmartPtr(T* p) { *this = p; }  // NOLINT: implicit, as the engine passes raw pointers
  TSmartPtr(const TSmartPtr& other) { *this = other.ptr; }
  TSmartPtr(TSmartPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
  ~TSmartPtr() {
    if (ptr) ptr->Release();
  }

  // The new reference is taken before the old one goes, so assigning the held object
  // (directly or through another pointer to it) never lets it die.
  TSmartPtr& operator=(T* p) {
    if (p) p->AddRef();
    T* old = ptr;
    ptr = p;
    if (old) old->Release();
    return *this;
  }
  TSmartPtr& operator=(const TSmartPtr& other) { return *this = other.ptr; }
  TSmartPtr& operator=(TSmartPtr&& other) noexcept {
    if (this != &other) {
      T* old = ptr;
      ptr = other.ptr;
      other.ptr = nullptr;
      if (old) old->Release();
    }
    return *this;
  }

  T* Get() const { return ptr; }
  T* operator->() const { return ptr; }
  T& operator*() const { return *ptr; }
  operator T*() const { return ptr; }  // NOLINT: used where the engine wants the raw pointer

 private:
  T* ptr = nullptr;
};
