// A buffer of a Wayland surface in shared memory (memfd), in the screen's pixel format
// (XRGB8888), and the pair a surface draws into by turns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "wintypes.h"

struct wl_buffer;
struct wl_shm;

namespace w16::display {

class ShmBuffer {
  public:
    // A buffer of width x height pixels; null when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }
    // Attached and not yet released by the compositor: not to be drawn into.
    bool busy() const { return busy_; }
    void Attached() { busy_ = true; }

    // What changed since this buffer last took its picture, in the screen pixels of the
    // part of the screen its surface shows (from that part's top-left): what must be copied
    // into it before it is attached again. A new buffer takes the whole part.
    bool wholeStale = true;
    std::vector<RECT> stale;

  private:
    ShmBuffer(wl_buffer* buffer, uint32_t* pixels, int width, int height);
    static void Release(void* data, wl_buffer* buffer);

    wl_buffer* buffer_;
    uint32_t* pixels_;
    int width_, height_;
    bool busy_ = false;
};

// Two buffers of one size, so that one is drawn into while the compositor reads the other.
class BufferPair {
  public:
    // False when the memory cannot be had.
    bool Make(wl_shm* shm, int width, int height);
    bool made() const { return buffers_[0] != nullptr; }
    // A rectangle of the surface's part of the screen changed: every buffer must take it before its
    // next use.
    void MarkStale(const RECT& r);
    // The buffer to draw into next; null while the compositor holds both.
    ShmBuffer* Free();

  private:
    std::array<std::unique_ptr<ShmBuffer>, 2> buffers_;
};

}  // namespace w16::display
