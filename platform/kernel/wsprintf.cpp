// wsprintf: formatted output into a buffer, never more than 1024 bytes nor past the
// buffer's real size when the compiler knows it.
#include <cstdarg>
#include <cstdint>

#include "kernel/kernel.h"

namespace {

// Formats a 16-bit style format string into a buffer of limited size. Both entry points pass their
// variable arguments to Format, which copies plain characters and parses each % specification into
// a Field. PutText and PutNumber then lay the value out, and every character goes through Output,
// which drops what does not fit. The result is therefore the length stored, not the length the
// full text would have had.
constexpr std::size_t kOutputLimit = 1024;
constexpr int kMaxField = 4096;  // widths and precisions beyond any output are cut here

// The output, cut to its room, always zero-terminated.
class Output {
  public:
    Output(char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}
    // The terminating zero is written only here, so each return from Format once its Output exists
    // leaves a terminated text, an empty one for a null format.
    ~Output() {
        if (size_)
            buffer_[length_] = '\0';
    }
    void Put(char c) {
        // One byte stays free for the zero: with size 4, three characters are stored and the rest
        // are dropped uncounted.
        if (length_ + 1 < size_)
            buffer_[length_++] = c;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
    int length() const { return static_cast<int>(length_); }

  private:
    char* buffer_;
    std::size_t size_;
    std::size_t length_ = 0;
};

struct Field {
    bool left = false;
    bool zero = false;
    bool prefix = false;
    bool isLong = false;
    int width = 0;
    // -1 means none was given; a bare '.' gives 0.
    int precision = -1;
};

// Leaves p after the last digit. The value stops growing at the limit, so it cannot overflow, but
// the remaining digits are still consumed: "99999" gives 4096.
int ReadNumber(const char*& p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < kMaxField)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return value < kMaxField ? value : kMaxField;
}

// Text of `length` bytes, padded with blanks to the field's width.
void PutText(Output& out, const Field& field, const char* text, int length) {
    int pad = field.width > length ? field.width - length : 0;
    if (!field.left)
        out.Repeat(' ', pad);
    for (int i = 0; i < length; ++i) out.Put(text[i]);
    if (field.left)
        out.Repeat(' ', pad);
}

void PutNumber(Output& out, const Field& field, uint32_t magnitude, bool negative, unsigned base,
               bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[16];
    int count = 0;
    // The digits come out lowest first; the body runs at least once, so zero prints as "0".
    do {
        reversed[count++] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    const char* prefix = negative ? "-" : (field.prefix && base == 16 ? (upper ? "0X" : "0x") : "");
    int prefixLength = negative ? 1 : (*prefix ? 2 : 0);
    int zeros = field.precision > count ? field.precision - count : 0;
    // Zero padding goes between sign and digits: "%05d" of -42 has room 5 - 1 - 2 = 2 and gives
    // "-0042". A precision or '-' turns it off.
    if (field.zero && !field.left && field.precision < 0) {
        int room = field.width - prefixLength - count;
        if (room > zeros)
            zeros = room;
    }
    // Negative when the number is wider than the field; Repeat then writes nothing, so the number
    // is not cut.
    int pad = field.width - prefixLength - zeros - count;
    if (!field.left)
        out.Repeat(' ', pad);
    for (const char* c = prefix; *c; ++c) out.Put(*c);
    out.Repeat('0', zeros);
    while (count) out.Put(reversed[--count]);
    if (field.left)
        out.Repeat(' ', pad);
}

int Format(char* buffer, std::size_t size, const char* format, va_list args) {
    if (!buffer || size == 0)
        return 0;
    Output out(buffer, size < kOutputLimit ? size : kOutputLimit);
    if (!format)
        return 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        Field field;
        for (++p; *p == '-' || *p == '0' || *p == '#'; ++p) {
            if (*p == '-')
                field.left = true;
            if (*p == '0')
                field.zero = true;
            if (*p == '#')
                field.prefix = true;
        }
        field.width = ReadNumber(p);
        if (*p == '.')
            field.precision = ReadNumber(++p);
        if (*p == 'l' || *p == 'L') {
            field.isLong = true;
            ++p;
        }
        // The 16-bit int of the real system: without 'l', a number is its low 16 bits.
        switch (*p) {
            case 'd':
            case 'i': {
                int value = va_arg(args, int);
                // For 70000, "%d" prints 4464 and "%ld" prints 70000.
                int32_t number =
                    field.isLong ? static_cast<int32_t>(value) : static_cast<int16_t>(value);
                // Negated as unsigned, because -2147483648 has no positive int32_t counterpart.
                uint32_t magnitude =
                    number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
                PutNumber(out, field, magnitude, number < 0, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                unsigned value = va_arg(args, unsigned);
                uint32_t number =
                    field.isLong ? static_cast<uint32_t>(value) : static_cast<uint16_t>(value);
                PutNumber(out, field, number, false, *p == 'u' ? 10 : 16, *p == 'X');
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(args, int));
                PutText(out, field, &c, 1);
                break;
            }
            case 's': {
                const char* text = va_arg(args, const char*);
                if (!text)
                    text = "(null)";
                // A precision cuts the text: "%.3s" of "window" gives "win".
                int length = 0;
                while (text[length] && (field.precision < 0 || length < field.precision)) ++length;
                PutText(out, field, text, length);
                break;
            }
            // The format ended inside a specification. Returning here keeps the loop's ++p from
            // stepping past the terminating zero.
            case '\0':
                return out.length();
            default:  // "%%" and any unknown type: the character itself
                out.Put(*p);
                break;
        }
    }
    return out.length();
}

}  // namespace

int FAR wsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    // The buffer's size is not known here, so it must have room for the whole output, up to the
    // limit.
    int length = Format(lpszOutput, kOutputLimit, lpszFormat, args);
    va_end(args);
    return length;
}

int w16::kernel::FormatBounded(LPSTR lpszOutput, std::size_t cbOutput, LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    int length = Format(lpszOutput, cbOutput, lpszFormat, args);
    va_end(args);
    return length;
}
