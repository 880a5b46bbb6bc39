// The virtual screen and its dirty rectangles.
#include "display/screen.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>

namespace w16::display {
namespace {

// Edges are compared strictly, so rectangles that only touch, such as columns 0 to 10 and 10 to
// 20, do not overlap and MarkDirty keeps them apart.
bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The memory this process may have: the machine's physical memory, and less where an
// address-space or data limit is set.
uint64_t MachineMemory() {
    // Starts at the largest value, so a figure that sysconf or getrlimit cannot give leaves the
    // others to decide.
    uint64_t memory = std::numeric_limits<uint64_t>::max();
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        memory = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            memory = std::min<uint64_t>(memory, limit.rlim_cur);
    }
    return memory;
}

std::string Mebibytes(uint64_t bytes) {
    // Rounds up: a 640x480 screen needs 1228800 bytes and reads as 2 MiB.
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

}  // namespace

bool ScreenFits(SIZE size, uint64_t heapLimit, std::string& error) {
    // A negative side counts as 0. The sides are widened to 64 bits before multiplying, since
    // 32767 x 32767 x 4 is past a signed 32-bit int.
    uint64_t bytes = static_cast<uint64_t>(std::max<int>(size.cx, 0)) *
                     static_cast<uint64_t>(std::max<int>(size.cy, 0)) * sizeof(uint32_t);
    std::string screen = "a " + std::to_string(size.cx) + "x" + std::to_string(size.cy) +
                         " screen needs " + Mebibytes(bytes);
    if (bytes > heapLimit) {
        error =
            screen + ", more than the heap limit of " + Mebibytes(heapLimit) + " (W16_HEAP_LIMIT)";
        return false;
    }
    uint64_t machine = MachineMemory();
    if (bytes > machine / 2) {
        error = screen + ", and the " + Mebibytes(machine) +
                " of memory this machine allows cannot hold it twice";
        return false;
    }
    return true;
}

Screen::Screen(int width, int height, uint32_t fill)
    : width_(width), height_(height), own_(Count(), fill), pixels_(own_.data()) {}

Screen::Screen(int width, int height, std::vector<uint32_t> picture)
    : width_(width), height_(height), own_(std::move(picture)), pixels_(own_.data()) {
    // Makes the buffer exactly width x height: a short picture is filled up with zeros, a long one
    // cut. Growing may move the buffer, so its address is taken again afterwards.
    own_.resize(Count());
    pixels_ = own_.data();
}

Screen::Screen(int width, int height, std::span<uint32_t> memory)
    : width_(width), height_(height), pixels_(memory.data()) {}

// calloc's large blocks are fresh pages of zeros, which it does not write.
Screen::Screen(int width, int height)
    : width_(width),
      height_(height),
      zeros_(static_cast<uint32_t*>(std::calloc(Count(), sizeof(uint32_t)))),
      pixels_(zeros_.get()) {
    if (!pixels_)
        throw std::bad_alloc();
}

void Screen::MoveInto(uint32_t* memory) {
    if (memory == pixels_ || (!memory && pixels_ == own_.data()))
        return;
    if (memory) {
        // Copied before anything is freed, as pixels_ may still point into own_ or zeros_.
        // Swapping with an empty vector gives its memory back, which clear() would not.
        std::copy_n(pixels_, Count(), memory);
        pixels_ = memory;
        std::vector<uint32_t>().swap(own_);
        zeros_.reset();
    } else {
        own_.assign(pixels_, pixels_ + Count());
        pixels_ = own_.data();
        zeros_.reset();
    }
}

void Screen::MakePages() {
    if (!zeros_)
        return;
    // madvise takes whole pages: the part of a page at either end is made when written.
    auto page = static_cast<uintptr_t>(sysconf(_SC_PAGE_SIZE));
    auto start = reinterpret_cast<uintptr_t>(zeros_.get());
    // The start is rounded up and the end down to a page: with 4096-byte pages, 0x3000 bytes at
    // 0x1010 give 0x2000 to 0x4000. A block without a whole page gives no range. If madvise fails,
    // the pages are still made as they are written.
    uintptr_t first = (start + page - 1) & ~(page - 1);
    uintptr_t end = (start + Count() * sizeof(uint32_t)) & ~(page - 1);
    if (first < end)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

void Screen::StartLater(LateStart::Reader read) {
    late_ = LateStart::Make(width_, height_, read);
    if (!late_)
        read(Pixels());
}

void Screen::BeforeRead(const RECT& read) {
    RECT r = Clipped(read);
    if (late_ && r.left < r.right && r.top < r.bottom && late_->AnyUndrawn(r))
        ReadLateStart();
}

void Screen::ReadLateStart() {
    // Taken out of late_ first, so that the MarkDirty below does not record the whole screen as
    // painted, and a second call finds nothing to read.
    std::unique_ptr<LateStart> late = std::move(late_);
    if (late && late->ReadInto(Pixels()))
        MarkDirty(RECT{0, 0, static_cast<int16_t>(width_), static_cast<int16_t>(height_)});
}

RECT Screen::Clipped(const RECT& r) const {
    // A rectangle wholly outside comes back with its edges crossed or equal, so callers test for
    // that before using it.
    return RECT{std::max<int16_t>(r.left, 0), std::max<int16_t>(r.top, 0),
                std::min<int16_t>(r.right, static_cast<int16_t>(width_)),
                std::min<int16_t>(r.bottom, static_cast<int16_t>(height_))};
}

void Screen::MarkDirty(const RECT& changed) {
    RECT r = Clipped(changed);
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    // Told of the rectangle before it is merged: a union can cover pixels nobody drew, and those
    // must still get the first picture.
    if (late_)
        late_->Paint(r);
    // Overlapping rectangles merge, so one animation step stays one rectangle and the
    // list stays short; disjoint ones are presented separately.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = dirty_.begin(); it != dirty_.end(); ++it) {
            if (Overlaps(*it, r)) {
                // The grown rectangle may now reach ones already passed, so the search starts
                // again: with columns 0 to 10 and 20 to 30 listed, 5 to 25 becomes 0 to 25, then 0
                // to 30. The break is needed because erase invalidates the iterator.
                r = Union(*it, r);
                dirty_.erase(it);
                merged = true;
                break;
            }
        }
    }
    dirty_.push_back(r);
}

std::vector<RECT> Screen::TakeDirty() {
    std::vector<RECT> taken;
    taken.swap(dirty_);
    return taken;
}

}  // namespace w16::display
