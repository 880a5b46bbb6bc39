// The global heap and its API.
//
// Every block starts zero-filled, sizes round up to 16 bytes (GlobalSize reports the
// rounded size), and growth is zero-filled. A movable block of 0 bytes is born discarded;
// a fixed one is refused. Lock counts are kept for movable blocks only. A locked or fixed
// block is resized in place unless GMEM_MOVEABLE is given; GlobalFree gives 0, or the
// handle when it is not a live block or is still locked, as the real system does. The
// debug kernel's moving copies each unlocked movable block and fills what it left with
// kPoison, kept in quarantine (up to 16 MiB, oldest released first), so that a pointer
// kept past its unlock reads 0xCC, also under AddressSanitizer.
#include "kernel/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"

namespace w16::kernel {
namespace {

// Keeps the global heap: blocks with their own host storage, reached through 16-bit handles. The
// API functions at the end forward to the kernel's one Memory, apart from hmemcpy and
// SecureZeroMemory, which work on plain pointers. Storage is handed to a block only by Reseat, and
// storage a block gives up goes through Retire. The handle table, movable_, byAddress_ and used_
// describe the same blocks, so a change to a block's storage or life must update them together.
constexpr uint64_t kParagraph = 16;
// Left memory kept poisoned for stale pointers to read; beyond this the oldest goes.
constexpr std::size_t kQuarantineBytes = 16u << 20;

// Gives 16 for 1, 16 for 16 and 0 for 0. In 64 bits, a DWORD size near its maximum does not wrap
// to a small one.
uint64_t RoundUp(uint64_t size) {
    return (size + kParagraph - 1) / kParagraph * kParagraph;
}

// Storage left unfilled: Reseat writes every byte of it, so the debug kernel's moves of
// large blocks do not pay for clearing memory they copy over at once.
std::unique_ptr<BYTE[]> NewStorage(std::size_t size) {
    // With nothrow, a host out of memory gives null, which callers turn into a failed result
    // instead of an exception.
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[size]);
}

}  // namespace

// debug_ is the switch for poison and quarantine, while reports_ is the reporter, held by
// reference, so it must outlive this object.
Memory::Memory(const Settings& settings, Debug& debug)
    : heapLimit_(settings.heapLimit),
      blockLimit_(settings.blockLimit),
      debug_(settings.debug),
      reports_(debug) {}

Memory::~Memory() = default;

Memory::Block* Memory::Find(const char* function, HGLOBAL handle) {
    Block* block = blocks_.Find(handle);
    if (!block)
        reports_.InvalidHandle(function, handle);
    return block;
}

// `released` is the capacity the new storage will replace. With 96 bytes used and a limit of 112,
// a block of 32 can grow to 48, since 96 - 32 + 48 = 112.
bool Memory::Fits(uint64_t size, std::size_t released) const {
    return size <= blockLimit_ && used_ - released + size <= heapLimit_;
}

// GMEM_ZEROINIT is not looked at, because Reseat zeroes new storage in any case.
HGLOBAL Memory::Alloc(UINT flags, uint64_t size) {
    bool movable = (flags & GMEM_MOVEABLE) != 0;
    // A movable block of no bytes is born discarded, as on the real system; a fixed one
    // cannot be.
    if (size == 0 && !movable)
        return 0;
    uint64_t rounded = RoundUp(size);
    if (!Fits(rounded, 0))
        return 0;
    auto block = std::make_unique<Block>();
    block->movable = movable;
    Block& made = *block;
    HGLOBAL handle = blocks_.Add(std::move(block));
    // `made` is valid only if Add stored the block, so the handle is tested first. If storage
    // fails, the entry is removed again and no handle is left without its memory.
    if (handle && rounded && !Reseat(handle, made, static_cast<std::size_t>(rounded))) {
        blocks_.Remove(handle);
        return 0;
    }
    if (handle && movable)
        movable_.insert(handle);
    return handle;
}

// The new storage is obtained before anything changes, so a failure leaves the block as it was.
// Old and new exist side by side, so the address always changes.
bool Memory::Reseat(HGLOBAL handle, Block& block, std::size_t size) {
    auto data = NewStorage(size);
    if (!data)
        return false;
    std::unique_ptr<BYTE[]> old = std::move(block.data);
    // Bounded by size, not capacity, so the spare bytes of a shrunken block are not carried over.
    // Growing 32 to 48 copies 32 bytes and zeroes 16.
    std::size_t kept = old ? std::min(size, block.size) : 0;
    if (old) {
        std::memcpy(data.get(), old.get(), kept);
        byAddress_.erase(old.get());
        // Retire takes the length of the old storage from block.capacity, so it must run before
        // the fields are updated below.
        Retire(block, std::move(old));
    }
    std::memset(data.get() + kept, 0, size - kept);
    used_ = used_ - block.capacity + size;
    block.data = std::move(data);
    block.size = block.capacity = size;
    byAddress_[block.data.get()] = handle;
    return true;
}

// Takes ownership of the storage; with the debug kernel off it is simply freed on return.
// Quarantined bytes no longer count in used_.
void Memory::Retire(const Block& block, std::unique_ptr<BYTE[]> data) {
    if (!debug_)
        return;
    std::memset(data.get(), kPoison, block.capacity);
    quarantined_ += block.capacity;
    quarantine_.push_back({std::move(data), block.capacity});
    // The newest entry stays even when it alone exceeds the limit; a 20 MiB block remains until
    // another is retired.
    while (quarantined_ > kQuarantineBytes && quarantine_.size() > 1) {
        quarantined_ -= quarantine_.front().capacity;
        quarantine_.pop_front();
    }
}

HGLOBAL Memory::ReAlloc(HGLOBAL handle, uint64_t size, UINT flags) {
    Block* block = Find("GlobalReAlloc", handle);
    if (!block)
        return 0;
    if (flags & GMEM_MODIFY) {
        // Only a fixed block turning movable changes anything here; discardability has no
        // meaning on a heap that never discards.
        if (flags & GMEM_MOVEABLE) {
            block->movable = true;
            // The flag and the set must change together, as MoveUnlockedBlocks visits only the
            // set.
            movable_.insert(handle);
        }
        return handle;
    }
    // GMEM_MOVEABLE lets this one call move even a fixed or locked block, without making it
    // movable.
    bool mayMove = (block->movable && block->locks == 0) || (flags & GMEM_MOVEABLE);
    if (size == 0) {
        // Size 0 discards an unlocked movable block, keeping its handle.
        if (!block->movable || block->locks > 0)
            return 0;
        if (block->data) {
            byAddress_.erase(block->data.get());
            Retire(*block, std::move(block->data));
        }
        // Subtracted only after Retire, which still needs the old capacity.
        used_ -= block->capacity;
        block->size = block->capacity = 0;
        return handle;
    }
    uint64_t rounded = RoundUp(size);
    // Resizes in place when the block must stay put. A fixed block of 64 cut to 16 keeps its
    // capacity and its share of used_, so it can grow back to 48 at the same address.
    if (rounded <= block->capacity && !mayMove) {
        // Growth is zero-filled whether or not GMEM_ZEROINIT is given: no stale bytes ever
        // show through a resized block.
        if (rounded > block->size)
            std::memset(block->data.get() + block->size, 0, rounded - block->size);
        block->size = static_cast<std::size_t>(rounded);
        return handle;
    }
    if (!mayMove || !Fits(rounded, block->capacity))
        return 0;
    return Reseat(handle, *block, static_cast<std::size_t>(rounded)) ? handle : 0;
}

// Only movable blocks count locks. A discarded block returns null and gains no lock.
void* Memory::Lock(HGLOBAL handle) {
    Block* block = Find("GlobalLock", handle);
    if (!block || !block->data)
        return nullptr;
    if (block->movable)
        ++block->locks;
    return block->data.get();
}

BOOL Memory::Unlock(HGLOBAL handle) {
    Block* block = Find("GlobalUnlock", handle);
    if (!block || !block->movable)
        return FALSE;
    if (block->locks == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "GlobalUnlock: block 0x%04X is not locked", handle);
        reports_.Report(text);
        return FALSE;
    }
    // TRUE means locks remain: after two locks the first unlock gives TRUE, the second FALSE.
    // FALSE is therefore also the normal end.
    return --block->locks > 0;
}

DWORD Memory::Size(HGLOBAL handle) {
    Block* block = Find("GlobalSize", handle);
    return block ? static_cast<DWORD>(block->size) : 0;
}

HGLOBAL Memory::Handle(const void* pointer) {
    const BYTE* address = static_cast<const BYTE*>(pointer);
    // The block starting last at or before the address is the only one that can hold it. With a
    // start of 1000 and a size of 32, 1031 is inside and 1032 is not.
    auto after = byAddress_.upper_bound(address);
    if (pointer && after != byAddress_.begin()) {
        auto [start, handle] = *std::prev(after);
        if (address < start + blocks_.Find(handle)->size)
            return handle;
    }
    reports_.Report("GlobalHandle: pointer is in no block");
    return 0;
}

// Returns 0 on success and the handle itself on refusal. A locked block is reported and left
// alone.
HGLOBAL Memory::Free(HGLOBAL handle) {
    Block* block = Find("GlobalFree", handle);
    if (!block)
        return handle;
    if (block->locks > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "GlobalFree: block 0x%04X is locked", handle);
        reports_.Report(text);
        return handle;
    }
    std::unique_ptr<Block> freed = blocks_.Remove(handle);
    movable_.erase(handle);
    used_ -= freed->capacity;
    if (freed->data) {
        byAddress_.erase(freed->data.get());
        Retire(*freed, std::move(freed->data));
    }
    return 0;
}

void Memory::MoveUnlockedBlocks() {
    for (HGLOBAL handle : movable_) {
        Block& block = *blocks_.Find(handle);
        // Reseat leaves movable_ untouched, so the loop's iterator stays valid. If storage runs
        // out, the block stays where it was.
        if (block.locks == 0 && block.data)
            Reseat(handle, block, block.size);
    }
}

void Memory::ReportLive(std::vector<std::string>& lines) const {
    blocks_.ForEach([&](WORD handle, const Block& block) {
        char text[96];
        std::snprintf(text, sizeof text, "global block 0x%04X: %zu bytes, %s, lock count %d",
                      handle, block.size, block.movable ? "movable" : "fixed", block.locks);
        lines.push_back(text);
    });
}

}  // namespace w16::kernel

namespace {

w16::kernel::Memory& Heap() {
    return w16::kernel::TheKernel().memory();
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT fuAlloc, DWORD cbAlloc) {
    return Heap().Alloc(fuAlloc, cbAlloc);
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc) {
    return Heap().ReAlloc(hglb, cbNewSize, fuAlloc);
}

void FAR* WINAPI GlobalLock(HGLOBAL hglb) {
    return Heap().Lock(hglb);
}

BOOL WINAPI GlobalUnlock(HGLOBAL hglb) {
    return Heap().Unlock(hglb);
}

DWORD WINAPI GlobalSize(HGLOBAL hglb) {
    return Heap().Size(hglb);
}

HGLOBAL WINAPI GlobalHandle(const void FAR* lpMem) {
    return Heap().Handle(lpMem);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hglb) {
    return Heap().Free(hglb);
}

void WINAPI hmemcpy(void _huge* hpvDest, const void _huge* hpvSource, long cbCopy) {
    if (hpvDest && hpvSource && cbCopy > 0) {
        // memmove, so the two ranges may overlap.
        std::memmove(hpvDest, hpvSource, static_cast<std::size_t>(cbCopy));
    }
}

void FAR* WINAPI SecureZeroMemory(void FAR* lpvDest, DWORD cb) {
    if (lpvDest && cb)
        explicit_bzero(lpvDest, cb);
    return lpvDest;
}
