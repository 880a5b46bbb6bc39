// Copying a text into a caller's buffer the way the kernel's functions do: cut to fit,
// always zero-terminated.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace w16::kernel {

// Copies as much of text as fits in size bytes with its terminating zero and returns the
// number of characters copied; with no room at all it writes nothing and returns 0.
inline std::size_t CopyCut(std::string_view text, char* buffer, std::size_t size) {
    if (!buffer || size == 0)
        return 0;
    std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    if (length)
        std::memmove(buffer, text.data(), length);  // the text may be in the buffer
    buffer[length] = '\0';
    return length;
}

}  // namespace w16::kernel
