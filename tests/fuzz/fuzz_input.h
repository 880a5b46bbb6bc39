// Taking the fields of one fuzz input apart: bytes, numbers and zero-terminated texts from
// the front, and whatever is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace w16fuzz {

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ == size_; }

    // 0 once the input is used up.
    uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }

    // The bytes up to the next zero byte, which is taken off too, or to the end.
    std::string Text() {
        std::string text;
        while (position_ < size_ && data_[position_] != 0)
            text += static_cast<char>(data_[position_++]);
        if (position_ < size_)
            ++position_;
        return text;
    }

    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(data_ + position_), size_ - position_);
        position_ = size_;
        return rest;
    }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace w16fuzz
