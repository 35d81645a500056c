#pragma once
// Node memory (internal to the JSON model).
//
// Documents are trees of many small nodes that are built and freed together, so nodes come from
// per-thread free lists of 8-byte size classes carved out of 64 KiB chunks. Chunks are never handed
// back: the memory of a freed document is reused by the next one (the pool keeps its peak size).
// A node freed on another thread than the one that made it simply joins that thread's lists.
// Building with JSON_NO_POOL uses the global heap instead (so the address sanitizer sees every node).
// Under the address sanitizer the pool marks free blocks and uncarved chunk space as unaddressable,
// so a use of a freed node is reported until its block is reused (blocks have no red zones between
// them, so an overflow into a live neighbour is found by JSON_NO_POOL builds only).
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define JPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JPOOL_ASAN 1
#endif
#endif
#ifdef JPOOL_ASAN
#include <sanitizer/asan_interface.h>
#define JPOOL_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define JPOOL_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define JPOOL_POISON(block, bytes) ((void)(block), (void)(bytes))
#define JPOOL_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace jpool {

inline constexpr std::size_t GRAIN = 8;
// Member lists of objects of up to a dozen members (a member is 40 bytes) and element lists of up to
// 64 stay in the pool: a save has hundreds of such objects per document, and the heap's allocation
// and release of each cost more than the parse of its members.
inline constexpr std::size_t MAX_POOLED = 512;
inline constexpr std::size_t CLASS_COUNT = MAX_POOLED / GRAIN;

struct FreeBlock {
    FreeBlock* next;
};

struct ThreadPool {
    FreeBlock* heads[CLASS_COUNT];
    char* bump;
    char* bumpEnd;
    std::size_t nextChunk; // size of the next chunk to carve (0: the first)
};

// Constant-initialised, so a use needs no check for a dynamic initialiser of another file.
extern constinit thread_local ThreadPool threadPool;

// Takes a fresh chunk and returns its first `bytes`.
void* CarveSlow(ThreadPool& pool, std::size_t bytes);

inline void* Allocate(std::size_t size) {
#ifdef JSON_NO_POOL
    return ::operator new(size);
#else
    if (size > MAX_POOLED) return ::operator new(size);
    std::size_t cls = (size + GRAIN - 1) / GRAIN - 1;
    std::size_t bytes = (cls + 1) * GRAIN;
    ThreadPool& pool = threadPool;
    if (FreeBlock* block = pool.heads[cls]) {
        JPOOL_UNPOISON(block, bytes);
        pool.heads[cls] = block->next;
        return block;
    }
    if (static_cast<std::size_t>(pool.bumpEnd - pool.bump) >= bytes) {
        void* block = pool.bump;
        JPOOL_UNPOISON(block, bytes);
        pool.bump += bytes;
        return block;
    }
    return CarveSlow(pool, bytes);
#endif
}

inline void Free(void* block, std::size_t size) noexcept {
#ifdef JSON_NO_POOL
    (void)size;
    ::operator delete(block); // unsized: not every compiler enables sized deallocation
#else
    if (!block) return;
    if (size > MAX_POOLED) {
        ::operator delete(block);
        return;
    }
    std::size_t cls = (size + GRAIN - 1) / GRAIN - 1;
    ThreadPool& pool = threadPool;
    FreeBlock* free = static_cast<FreeBlock*>(block);
    free->next = pool.heads[cls];
    pool.heads[cls] = free;
    JPOOL_POISON(block, (cls + 1) * GRAIN);
#endif
}

// Constructs a node in pool memory; it is freed by `delete` (JToken's operator delete) as usual.
template <class T, class... Args> T* Make(Args&&... args) {
    void* block = Allocate(sizeof(T));
    try {
        return ::new (block) T(static_cast<Args&&>(args)...);
    } catch (...) {
        Free(block, sizeof(T));
        throw;
    }
}

} // namespace jpool
