// wsprintf within its contract: a format made of literal text and conversions (flags,
// width, precision, 'l', a type), each conversion given an argument of the type it reads.
// An input is a list of pieces: a byte saying which, then its bytes. The output goes into
// the full 1024-byte buffer and into one of the input's own size, each exactly that large,
// so a write past either is caught. Properties: the result is the length written, never
// more than the room, and the smaller buffer holds the start of what the larger one does.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "windows.h"

namespace {

struct Argument {
    bool text = false;
    int number = 0;
    const char* string = nullptr;
};

constexpr std::size_t kMaxArguments = 6;
constexpr char kTypes[] = {'d', 'i', 'u', 'x', 'X', 'c', 's', '%', 'q'};

// Calls wsprintf with the arguments, each passed with its own type.
template <class... A>
int Call(char* out, std::size_t room, const std::string& format,
         const std::vector<Argument>& arguments, A... passed) {
    if constexpr (sizeof...(A) < kMaxArguments) {
        std::size_t i = sizeof...(A);
        if (i < arguments.size()) {
            if (arguments[i].text)
                return Call(out, room, format, arguments, passed..., arguments[i].string);
            return Call(out, room, format, arguments, passed..., arguments[i].number);
        }
    }
    if (room == 0)
        return wsprintf(out, format.c_str(), passed...);
    return w16::kernel::FormatBounded(out, room, format.c_str(), passed...);
}

void FuzzWsprintf(const uint8_t* data, std::size_t size) {
    w16fuzz::FuzzInput input(data, size);
    std::size_t room = input.Byte() * 5;
    std::string format;
    std::vector<Argument> arguments;
    std::vector<std::string> texts;
    texts.reserve(kMaxArguments);
    while (!input.empty()) {
        BYTE piece = input.Byte();
        if (piece < 0x80) {  // literal text, without '%'
            for (char c : input.Text()) format += c == '%' ? '_' : c;
            continue;
        }
        std::string conversion = "%";
        if (piece & 0x01)
            conversion += '-';
        if (piece & 0x02)
            conversion += '0';
        if (piece & 0x04)
            conversion += '#';
        if (piece & 0x08)
            conversion += std::to_string(input.Word() % 5000);
        if (piece & 0x10)
            conversion += "." + std::to_string(input.Word() % 5000);
        if (piece & 0x20)
            conversion += 'l';
        char type = kTypes[input.Byte() % std::size(kTypes)];
        bool reads = type != '%' && type != 'q';
        if (reads && arguments.size() == kMaxArguments)
            break;  // no conversion without its argument
        format += conversion + type;
        if (!reads)
            continue;
        Argument argument;
        if (type == 's') {
            argument.text = true;
            if (input.Byte() & 1) {
                texts.push_back(input.Text());
                argument.string = texts.back().c_str();
            }
        } else {
            argument.number = static_cast<int>(input.Word() | input.Word() << 16);
        }
        arguments.push_back(argument);
    }
    if (input.Byte() & 1)
        format += '%';  // a format that ends inside a conversion
    auto full = std::make_unique<char[]>(1024);
    int length = Call(full.get(), 0, format, arguments);
    // The length counts what was written, a zero from %c among it, and a zero ends it.
    FUZZ_CHECK(length >= 0 && length <= 1023);
    FUZZ_CHECK(full[length] == '\0' && std::strlen(full.get()) <= static_cast<std::size_t>(length));
    if (room == 0)
        return;
    auto bounded = std::make_unique<char[]>(room);
    int cut = Call(bounded.get(), room, format, arguments);
    FUZZ_CHECK(cut >= 0 && static_cast<std::size_t>(cut) < room && bounded[cut] == '\0');
    FUZZ_CHECK(cut ==
               std::min<int>(length, static_cast<int>(std::min<std::size_t>(room, 1024)) - 1));
    FUZZ_CHECK(std::memcmp(bounded.get(), full.get(), cut) == 0);
}

}  // namespace

GRALLIX_FUZZ_TARGET(wsprintf, FuzzWsprintf)
