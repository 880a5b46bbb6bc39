// Shared-memory buffers: memfd memory mapped here and handed to the compositor as a pool.
#include "display/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace w16::display {

// Provides pixel memory shared with the compositor and tracks when it may be drawn into. Create
// sizes and maps a memfd and wraps it in a wl_buffer; Attached() then marks the buffer busy until
// the release event clears the mark. BufferPair holds two of one size, notes changed rectangles in
// both and hands out the first that is not busy.
std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height) {
    if (!shm || width <= 0 || height <= 0)
        return nullptr;
    int stride = width * 4;
    std::size_t size = static_cast<std::size_t>(stride) * height;
    int fd = memfd_create("grallix-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The wl_buffer keeps the pool's memory alive on the compositor's side, and the mapping here
    // outlives its descriptor, so both can go at once.
    wl_shm_pool_destroy(pool);
    close(fd);
    return std::unique_ptr<ShmBuffer>(
        new ShmBuffer(buffer, static_cast<uint32_t*>(memory), width, height));
}

ShmBuffer::ShmBuffer(wl_buffer* buffer, uint32_t* pixels, int width, int height)
    : buffer_(buffer), pixels_(pixels), width_(width), height_(height) {
    static const wl_buffer_listener listener{.release = Release};
    wl_buffer_add_listener(buffer_, &listener, this);
}

ShmBuffer::~ShmBuffer() {
    wl_buffer_destroy(buffer_);
    // The same byte count that Create mapped: 4 bytes a pixel, rows without padding.
    munmap(pixels_, static_cast<std::size_t>(width_) * height_ * 4);
}

void ShmBuffer::Release(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy_ = false;
}

bool BufferPair::Make(wl_shm* shm, int width, int height) {
    for (auto& buffer : buffers_) {
        buffer = ShmBuffer::Create(shm, width, height);
        if (!buffer) {
            // One failure drops both, so made() can judge the pair by its first buffer.
            buffers_ = {};
            return false;
        }
    }
    return true;
}

void BufferPair::MarkStale(const RECT& r) {
    // The busy buffer is marked too: it will miss this change when its turn comes.
    for (auto& buffer : buffers_) {
        if (buffer)
            buffer->stale.push_back(r);
    }
}

ShmBuffer* BufferPair::Free() {
    for (auto& buffer : buffers_) {
        if (buffer && !buffer->busy())
            return buffer.get();
    }
    return nullptr;
}

}  // namespace w16::display
