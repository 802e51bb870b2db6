// Free lists for the small objects that trees allocate and release in
// great numbers: the nodes, the cells of their child lists and indexes,
// the arrays of their indexes, and (through Pooled) the objects of other
// classes that ask for it.
//
// Each size has one free list. Memory comes from blocks of many objects
// that are never handed back to the system. The rules that keep it safe:
//
// - One thread. The lists are plain statics without locks: the program
//   runs on one thread (the server forks a process per request). Code
//   that starts threads must keep pooled objects to one of them.
// - An object goes back to the pool of the size it came from (the
//   allocators and Pooled below see to it), and only once.
// - Under AddressSanitizer the pools stay in use and the sanitizer still
//   sees them: a free object is poisoned from its release until it is
//   handed out again, and a poisoned gap follows every object, so a use
//   after release or a write past an object's end is reported. The free
//   list's link lives in the free object itself; the pool reads it only
//   after unpoisoning the object. (Pooled objects that leak are not
//   reported: their blocks stay reachable.)
// - The blocks stay reachable through a chain, so that leak checkers do
//   not report them; the chain's links are never poisoned.
#ifndef TOOLBOX_POOL_H
#define TOOLBOX_POOL_H

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TOOLBOX_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOOLBOX_POOL_POISON 1
#endif
#endif

#ifdef TOOLBOX_POOL_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace Toolbox {

// Marks memory the program must not touch (free objects, gaps) and
// memory it may use again; nothing outside a sanitizer build.
struct _PoolPoison {
#ifdef TOOLBOX_POOL_POISON
  static const std::size_t gap = alignof(std::max_align_t);
  static void hide(void* p, std::size_t n) {
    ASAN_POISON_MEMORY_REGION(p, n);
  }
  static void show(void* p, std::size_t n) {
    ASAN_UNPOISON_MEMORY_REGION(p, n);
  }
#else
  static const std::size_t gap = 0;
  static void hide(void*, std::size_t) {}
  static void show(void*, std::size_t) {}
#endif
};

// The pools in use, so that a freshly forked child process can drop their
// free lists at once (forgetFreeLists below). Each pool brings its own
// entry, so the registry has no limit to run past.
class _PoolRegistry {
 public:
  struct Entry {
    void (*forget)();
    Entry* next;
  };
  static void add(Entry& e) {
    e.next = first();
    first() = &e;
  }
  static void forgetAll() {
    for (Entry* e = first(); e; e = e->next) e->forget();
  }

 private:
  static Entry*& first() {
    static Entry* e = nullptr;
    return e;
  }
};

// Objects of one size (already rounded to the alignment).
template <std::size_t Size>
class _FixedPool {
 public:
  static void* allocate() {
    Free* f = head;
    if (!f) f = refill();
    _PoolPoison::show(f, Size);
    head = f->next;
    return f;
  }
  static void release(void* p) {
    Free* f = static_cast<Free*>(p);
    f->next = head;
    head = f;
    _PoolPoison::hide(f, Size);
  }

 private:
  struct Free {
    Free* next;
  };
  static_assert(Size >= sizeof(Free), "pooled objects hold a link");
  // Objects lie this far apart: the size, and the poisoned gap.
  static const std::size_t stride = Size + _PoolPoison::gap;
  static const std::size_t perBlock =
      4096 / stride < 16 ? 16 : 4096 / stride;

  // Raw pointers with constant initialisers: the pool stays usable while
  // static objects are destroyed.
  static inline Free* head = nullptr;
  // The newest block; each block's first object holds the link to the one
  // before (that object is never handed out).
  static inline void* blocks = nullptr;

  // The free list is dropped; its objects stay where they are, unused
  // (and, under the sanitizer, poisoned).
  static void forget() { head = nullptr; }
  static inline _PoolRegistry::Entry entry = {&forget, nullptr};

  static Free* refill() {
    if (!blocks) _PoolRegistry::add(entry);
    char* block = static_cast<char*>(::operator new(stride * perBlock));
    *reinterpret_cast<void**>(block) = blocks;
    blocks = block;
    Free* first = nullptr;
    for (std::size_t i = perBlock - 1; i >= 1; --i) {
      Free* f = reinterpret_cast<Free*>(block + i * stride);
      f->next = first;
      first = f;
    }
    // The link to the block before stays unpoisoned: the leak checker
    // follows no pointer it finds in poisoned memory.
    _PoolPoison::hide(block + sizeof(void*),
                      stride * perBlock - sizeof(void*));
    head = first;
    return first;
  }
};

// Drops the free lists of every pool: later objects come from new blocks.
// For a process just forked from a long-lived one (a server's child), so
// that it writes its objects to fresh memory instead of the scattered
// free objects whose pages it shares with its parent. The objects on the
// dropped lists are never used again by this process.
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
