// The resource compiler's parsers: a resource script (with its preprocessor and
// expressions) or a module definition, chosen by the first byte; the rest is the file.
// Properties: no fault, bounded time and memory, and a file refused is refused with an
// error that names it and a line.
#include <fstream>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "support/test_system.h"
#include "tools/rc/rc.h"

namespace {

// Whether a message reads "FILE:LINE: reason".
bool NamesFileAndLine(const std::string& what) {
    std::size_t reason = what.find(": ");
    if (reason == std::string::npos || reason == 0)
        return false;
    std::size_t line = what.rfind(':', reason - 1);
    if (line == std::string::npos || line == 0 || line + 1 == reason)
        return false;
    for (std::size_t i = line + 1; i < reason; ++i) {
        if (what[i] < '0' || what[i] > '9')
            return false;
    }
    return true;
}

void FuzzRc(const uint8_t* data, std::size_t size) {
    static w16test::TempDir dir;
    w16fuzz::FuzzInput input(data, size);
    bool definition = input.Byte() & 1;
    std::string path = dir.File(definition ? "fuzz.def" : "fuzz.rc");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input.Rest();
    try {
        if (definition) {
            w16rc::ReadDefinition(path);
        } else {
            w16rc::CompileScript(path, {});
        }
    } catch (const w16rc::Error& error) {
        // The file that holds the fault: the input itself, or a file it names.
        FUZZ_CHECK(NamesFileAndLine(error.what()));
    }
}

}  // namespace

GRALLIX_FUZZ_TARGET(rc, FuzzRc)
