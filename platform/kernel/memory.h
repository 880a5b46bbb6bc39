// The global heap: movable and fixed blocks behind 16-bit handles, with lock counts.
//
// A block's pointer (GlobalLock) is valid until its lock count returns to 0; a fixed
// block never moves. Sizes are kept rounded up to 16 bytes, as the real allocator's
// paragraphs, and GlobalSize reports that rounded size. The heap holds at most
// settings.heapLimit bytes and one block at most settings.blockLimit; past either an
// allocation fails with 0.
//
// With the debug kernel on, MoveUnlockedBlocks (which USER's DispatchMessage calls for
// every message it dispatches) moves every unlocked movable block, and memory that a
// block left, by moving or being freed, is filled with kPoison and kept a while in
// quarantine, so that a pointer used past its unlock reads poison instead of data.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/handle_table.h"
#include "kernel/settings.h"

namespace w16::kernel {

class Debug;

class Memory {
  public:
    static constexpr BYTE kPoison = 0xCC;

    Memory(const Settings& settings, Debug& debug);
    ~Memory();

    HGLOBAL Alloc(UINT flags, uint64_t size);
    HGLOBAL ReAlloc(HGLOBAL handle, uint64_t size, UINT flags);
    void* Lock(HGLOBAL handle);
    BOOL Unlock(HGLOBAL handle);
    DWORD Size(HGLOBAL handle);
    HGLOBAL Handle(const void* pointer);
    HGLOBAL Free(HGLOBAL handle);

    // The debug kernel's move: every unlocked movable block gets new storage. It costs
    // the live movable blocks, not the handle table.
    void MoveUnlockedBlocks();

    void ReportLive(std::vector<std::string>& lines) const;

  private:
    struct Block {
        std::unique_ptr<BYTE[]> data;  // null while discarded (size 0)
        std::size_t size = 0;          // rounded size, what GlobalSize reports
        std::size_t capacity = 0;      // bytes of storage behind data
        bool movable = false;
        int locks = 0;
    };
    struct Retired {
        std::unique_ptr<BYTE[]> data;
        std::size_t capacity;
    };

    Block* Find(const char* function, HGLOBAL handle);
    bool Fits(uint64_t size, std::size_t released) const;
    // Gives the block new zero-filled storage of `size` bytes, keeping what fits of the old.
    bool Reseat(HGLOBAL handle, Block& block, std::size_t size);
    void Retire(const Block& block, std::unique_ptr<BYTE[]> data);

    uint64_t heapLimit_;
    uint64_t blockLimit_;
    bool debug_;
    Debug& reports_;
    HandleTable<Block> blocks_{HandleKind::Global};
    std::set<HGLOBAL> movable_;                 // the live movable blocks, in handle order
    std::map<const BYTE*, HGLOBAL> byAddress_;  // storage start -> block, for GlobalHandle
    uint64_t used_ = 0;                         // capacity of every live block
    std::deque<Retired> quarantine_;
    std::size_t quarantined_ = 0;
};

}  // namespace w16::kernel
