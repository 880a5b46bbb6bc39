// The shape of a fuzz target: one entry function over the bytes of one input. Each
// target's source is built twice: as a libFuzzer target (the fuzz preset, with clang), and
// into the replay test of the normal suite, which feeds the entry every committed input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace w16fuzz {

using Entry = void (*)(const uint8_t* data, std::size_t size);

// Reports a property of the surface that an input broke. Under libFuzzer it prints the
// reason and aborts, which libFuzzer records as a crash with the input; in the replay test
// it fails the test that replays the input.
[[noreturn]] void Fail(const std::string& what);

// The targets built into this program, by name.
struct Target {
    const char* name;
    Entry entry;
};
void Register(const Target& target);
const Target* FindTarget(const std::string& name);

struct Registration {
    Registration(const char* name, Entry entry) { Register({name, entry}); }
};

}  // namespace w16fuzz

#define FUZZ_STRINGIFY2(x) #x
#define FUZZ_STRINGIFY(x) FUZZ_STRINGIFY2(x)
// Checks a property; a broken one fails the input with the condition and its place.
#define FUZZ_CHECK(condition)                                              \
    ((condition) ? (void)0                                                 \
                 : ::w16fuzz::Fail(std::string(#condition) + " (" __FILE__ \
                                                             ":" FUZZ_STRINGIFY(__LINE__) ")"))

#ifdef GRALLIX_LIBFUZZER
#define GRALLIX_FUZZ_TARGET(name, entry)                                           \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { \
        entry(data, size);                                                         \
        return 0;                                                                  \
    }
#else
#define GRALLIX_FUZZ_TARGET(name, entry) \
    static const ::w16fuzz::Registration registration_##name(#name, entry);
#endif
