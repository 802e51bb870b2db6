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
//   after release or a write past an object's end is reported. The links
//   of the free list and of the quarantine live in the free objects
//   themselves; the pool reads or writes one only while it is unpoisoned.
// - Under AddressSanitizer a released object first waits in a quarantine,
//   poisoned; once the quarantine is full, each release sends the oldest
//   object in it on to the free list. The free list alone would hand an
//   object straight back to the next allocation of its size, which in the
//   readers and the generator comes almost at once, and a use after
//   release would be reported only until then. The memory each pool's
//   quarantine holds is bounded (quarantineBytes below), so that a long
//   fuzzing run's memory stops growing.
// - The blocks stay reachable through a chain, so that leak checkers do
//   not report them; the chain's links are never poisoned.
//
// Known limits: the sanitizer does not see pooled objects that leak (their
// blocks stay reachable), nor a write past an object's end that stays
// inside its slot (its size rounded up to the alignment, or an array's up
// to its size class), nor a use after release once the quarantine of its
// size has turned over.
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
  // Per pool, objects and gaps. The program uses nine sizes, so the pools
  // hold back at most 144 MiB together, less than the sanitizer's own
  // quarantine (256 MiB), and a fuzz target stays far inside its memory
  // limit with five of them running at once. The sizes the readers use
  // most then hold 150,000 to 200,000 objects each, more than one reading
  // of a dense 100 kB input releases.
  static const std::size_t quarantineBytes = std::size_t(16) << 20;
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

#ifdef TOOLBOX_POOL_POISON
// The released objects of one size that the free list may not hand out
// yet, oldest first, each linked to the one released after it. The
// objects lie `stride` bytes apart; at most quarantineBytes of them wait.
template <std::size_t Size, std::size_t Stride>
class _PoolQuarantine {
 public:
  static const std::size_t capacity = _PoolPoison::quarantineBytes / Stride;

  // Takes in an object just released and poisons it. Once more than
  // `capacity` objects wait, gives back the oldest, unpoisoned for the
  // free list to link it; else nullptr.
  static void* hold(void* p) {
    append(static_cast<Link*>(p));
    return waiting > capacity ? takeOldest() : nullptr;
  }
  // The waiting objects are never used again: they stay poisoned.
  static void forget() {
    oldest = newest = nullptr;
    waiting = 0;
  }

 private:
  struct Link {
    Link* next;
  };
  static_assert(Size >= sizeof(Link), "quarantined objects hold a link");

  static inline Link* oldest = nullptr;
  static inline Link* newest = nullptr;
  static inline std::size_t waiting = 0;

  static void append(Link* l) {
    l->next = nullptr;
    _PoolPoison::hide(l, Size);
    if (newest) {
      linkPoisoned(newest, l);
    } else {
      oldest = l;
    }
    newest = l;
    ++waiting;
  }
  static void* takeOldest() {
    Link* l = oldest;
    _PoolPoison::show(l, Size);
    oldest = l->next;
    if (!oldest) newest = nullptr;
    --waiting;
    return l;
  }
  // Only the link word is unpoisoned, and only while it is written.
  static void linkPoisoned(Link* from, Link* to) {
    _PoolPoison::show(from, sizeof(Link));
    from->next = to;
    _PoolPoison::hide(from, sizeof(Link));
  }
};
#endif

// Objects of one size (already rounded to the alignment).
template <std::size_t Size>
class _FixedPool {
 public:
  // Objects lie this far apart: the size, and the poisoned gap.
  static const std::size_t stride = Size + _PoolPoison::gap;
#ifdef TOOLBOX_POOL_POISON
  typedef _PoolQuarantine<Size, stride> Quarantine;
#endif

  static void* allocate() {
    Free* f = head;
    if (!f) f = refill();
    _PoolPoison::show(f, Size);
    head = f->next;
    return f;
  }
  static void release(void* p) {
#ifdef TOOLBOX_POOL_POISON
    p = Quarantine::hold(p);
    if (!p) return;
#endif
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
  static const std::size_t perBlock =
      4096 / stride < 16 ? 16 : 4096 / stride;

  // Raw pointers with constant initialisers: the pool stays usable while
  // static objects are destroyed.
  static inline Free* head = nullptr;
  // The newest block; each block's first object holds the link to the one
  // before (that object is never handed out).
  static inline void* blocks = nullptr;

  // The free list (and the quarantine) are dropped; their objects stay
  // where they are, unused (and, under the sanitizer, poisoned).
  static void forget() {
    head = nullptr;
#ifdef TOOLBOX_POOL_POISON
    Quarantine::forget();
#endif
  }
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
// dropped lists, and under the sanitizer those in quarantine, which would
// join the free lists later, are never used again by this process.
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
