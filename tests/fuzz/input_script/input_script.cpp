// The headless driver's input script (W16_INPUT). Properties: no fault; a script refused
// says so, naming the script; a snapshot step taken has a path.
#include <string_view>

#include "display/headless/input_script.h"
#include "fuzz/fuzz_target.h"

namespace {

using w16::display::StepKind;

void FuzzInputScript(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto steps = w16::display::ParseInputScript(text, error);
    if (!steps) {
        FUZZ_CHECK(error.find("input script") != std::string::npos);
        return;
    }
    for (const auto& step : *steps) {
        FUZZ_CHECK(step.kind != StepKind::Snapshot || !step.path.empty());
    }
}

}  // namespace

GRALLIX_FUZZ_TARGET(input_script, FuzzInputScript)
