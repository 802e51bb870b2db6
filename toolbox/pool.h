// Free lists for the small objects that trees allocate and release in
// great numbers: the nodes, the cells of their child lists and indexes,
// the arrays of their indexes, and (through Pooled) the objects of other
// classes that ask for it.
//
// Each size has its own free list per thread. Memory comes from blocks of
// many objects that are never handed back to the system; an object freed
// on one thread joins that thread's list. Under AddressSanitizer every
// object is allocated and freed by the global operators instead, so that
// the sanitizer still sees each one.
#ifndef TOOLBOX_POOL_H
#define TOOLBOX_POOL_H

#include <atomic>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TOOLBOX_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOOLBOX_POOL_BYPASS 1
#endif
#endif

namespace Toolbox {

// The pools in use, so that a freshly forked child process can drop their
// free lists at once (forgetFreeLists below).
class _PoolRegistry {
 public:
  static void add(void (*forget)()) {
    const std::size_t i = count().fetch_add(1);
    if (i < capacity) entries()[i] = forget;
  }
  static void forgetAll() {
    const std::size_t n = count().load();
    for (std::size_t i = 0; i < n && i < capacity; ++i) entries()[i]();
  }

 private:
  static const std::size_t capacity = 64;
  static std::atomic<std::size_t>& count() {
    static std::atomic<std::size_t> n(0);
    return n;
  }
  static void (**entries())() {
    static void (*forget[capacity])() = {};
    return forget;
  }
};

// Objects of one size (already rounded to the alignment).
template <std::size_t Size>
class _FixedPool {
 public:
  static void* allocate() {
#ifdef TOOLBOX_POOL_BYPASS
    return ::operator new(Size);
#else
    Free*& head = freeList();
    Free* f = head;
    if (!f) f = refill();
    head = f->next;
    return f;
#endif
  }
  static void release(void* p) {
#ifdef TOOLBOX_POOL_BYPASS
    ::operator delete(p);
#else
    Free* f = static_cast<Free*>(p);
    Free*& head = freeList();
    f->next = head;
    head = f;
#endif
  }

 private:
  struct Free {
    Free* next;
  };
  static_assert(Size >= sizeof(Free), "pooled objects hold a link");
  static const std::size_t perBlock = 4096 / Size < 16 ? 16 : 4096 / Size;

  // A raw pointer: it stays usable while static objects are destroyed.
  static Free*& freeList() {
    static thread_local Free* head = nullptr;
    return head;
  }
  // The blocks stay reachable through a chain of their first objects'
  // room (each block gives up one object to hold the link).
  static std::atomic<void*>& blocks() {
    static std::atomic<void*> b(nullptr);
    return b;
  }
  // The calling thread's free list is dropped; its objects stay where they
  // are, unused.
  static void forget() { freeList() = nullptr; }

  static Free* refill() {
    static const bool registered = (_PoolRegistry::add(&forget), true);
    (void)registered;
    char* block = static_cast<char*>(::operator new(Size * perBlock));
    void* old = blocks().load(std::memory_order_relaxed);
    do {
      *reinterpret_cast<void**>(block) = old;
    } while (!blocks().compare_exchange_weak(old, block,
                                             std::memory_order_relaxed));
    Free* first = nullptr;
    for (std::size_t i = perBlock - 1; i >= 1; --i) {
      Free* f = reinterpret_cast<Free*>(block + i * Size);
      f->next = first;
      first = f;
    }
    freeList() = first;
    return first;
  }
};

// Drops the calling thread's free lists of every pool: later objects come
// from new blocks. For a process just forked from a long-lived one (a
// server's child), so that it writes its objects to fresh memory instead
// of the scattered free objects whose pages it shares with its parent.
// The objects on the dropped lists are never used again by this process.
inline void forgetFreeLists() { _PoolRegistry::forgetAll(); }

// The pool for objects of `bytes` bytes: sizes rounded up to the
// strictest fundamental alignment.
template <std::size_t Bytes>
struct _PoolFor {
  static const std::size_t align = alignof(std::max_align_t);
  typedef _FixedPool<(Bytes + align - 1) / align * align> type;
};

// An allocator for node-based containers: single objects come from the
// pool of their size, arrays from the global operators.
template <class T>
class PoolAllocator {
 public:
  typedef T value_type;
  PoolAllocator() noexcept {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n == 1) return static_cast<T*>(_PoolFor<sizeof(T)>::type::allocate());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n == 1) {
      _PoolFor<sizeof(T)>::type::release(p);
    } else {
      ::operator delete(p);
    }
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const PoolAllocator<U>&) const noexcept {
    return false;
  }
};

// An allocator for small arrays (the child indexes of tree nodes): an
// array of up to 512 bytes comes from the pool of the next power of two
// from 16 bytes up, a larger one from the global operators.
template <class T>
class SmallArrayAllocator {
 public:
  typedef T value_type;
  SmallArrayAllocator() noexcept {}
  template <class U>
  SmallArrayAllocator(const SmallArrayAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    return static_cast<T*>(take(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const SmallArrayAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const SmallArrayAllocator<U>&) const noexcept {
    return false;
  }

 private:
  static void* take(std::size_t bytes) {
    if (bytes <= 16) return _FixedPool<16>::allocate();
    if (bytes <= 32) return _FixedPool<32>::allocate();
    if (bytes <= 64) return _FixedPool<64>::allocate();
    if (bytes <= 128) return _FixedPool<128>::allocate();
    if (bytes <= 256) return _FixedPool<256>::allocate();
    if (bytes <= 512) return _FixedPool<512>::allocate();
    return ::operator new(bytes);
  }
  static void give(void* p, std::size_t bytes) noexcept {
    if (bytes <= 16) return _FixedPool<16>::release(p);
    if (bytes <= 32) return _FixedPool<32>::release(p);
    if (bytes <= 64) return _FixedPool<64>::release(p);
    if (bytes <= 128) return _FixedPool<128>::release(p);
    if (bytes <= 256) return _FixedPool<256>::release(p);
    if (bytes <= 512) return _FixedPool<512>::release(p);
    ::operator delete(p);
  }
};

// A base that makes `new` and `delete` of a class (not of its arrays) use
// the pool of the class's size. Derived classes of another size use the
// global operators.
template <class Derived>
struct Pooled {
  static void* operator new(std::size_t n) {
    if (n == sizeof(Derived))
      return _PoolFor<sizeof(Derived)>::type::allocate();
    return ::operator new(n);
  }
  static void operator delete(void* p, std::size_t n) {
    if (n == sizeof(Derived)) {
      _PoolFor<sizeof(Derived)>::type::release(p);
    } else {
      ::operator delete(p);
    }
  }
};

}  // namespace Toolbox

#endif
