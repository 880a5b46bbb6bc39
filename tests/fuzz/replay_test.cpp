// The fuzz targets' committed inputs, replayed by the normal suite: every seed, and every
// input that once crashed a target or broke its property (regressions/), goes through the
// same entry function the fuzzer calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "fuzz/fuzz_platform.h"
#include "fuzz/fuzz_target.h"

namespace w16fuzz {
namespace {

// Replays input files stored on disk through fuzz targets in an ordinary gtest run. Targets are
// collected by Register in one list, and the parameterised test looks its target up there by name,
// reads that target's files in sorted order and passes each one's bytes to the entry function.
// Fail throws here, so a broken property unwinds out of the entry and is recorded against its
// file.
struct PropertyBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A function-local static is built on first use, so Register works even when called from another
// file's static initialiser.
std::vector<Target>& Targets() {
    static std::vector<Target> targets;
    return targets;
}

}  // namespace

void Fail(const std::string& what) {
    throw PropertyBroken(what);
}

void Register(const Target& target) {
    Targets().push_back(target);
}

// The pointer goes into the list itself, so a later Register may leave it dangling.
const Target* FindTarget(const std::string& name) {
    for (const Target& target : Targets()) {
        if (target.name == name)
            return &target;
    }
    return nullptr;
}

namespace {

std::vector<std::filesystem::path> Inputs(const std::string& target) {
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path dir = std::filesystem::path(GRALLIX_SOURCE_DIR) / "tests/fuzz" / target;
    for (const char* kind : {"seeds", "regressions"}) {
        std::error_code error;
        // With the error code, a missing folder yields an empty range instead of throwing, so a
        // target may have no regressions folder.
        for (const auto& entry : std::filesystem::directory_iterator(dir / kind, error)) {
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting keeps runs comparable.
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class Replay : public testing::TestWithParam<const char*> {};

TEST_P(Replay, EveryCommittedInputKeepsTheProperties) {
    const Target* target = FindTarget(GetParam());
    ASSERT_TRUE(target) << GetParam() << " is not built into the replay test";
    auto inputs = Inputs(GetParam());
    EXPECT_FALSE(inputs.empty()) << "no seeds for " << GetParam();
    for (const auto& path : inputs) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        // Caught per file, so one broken input doesn't hide those after it.
        try {
            target->entry(bytes.data(), bytes.size());
        } catch (const PropertyBroken& broken) {
            ADD_FAILURE() << "property broken: " << broken.what();
        }
    }
    DropKept();
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay,
                         testing::Values("control_ini", "dib", "png", "input_script", "dialog",
                                         "wsprintf", "help", "rc", "saver"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace w16fuzz
