// A platform kept from one fuzz input to the next, for targets whose inputs each need a
// running platform: made at the first input, on the fake driver, with a small heap, and made afresh
// after an input that ended the run. An input queues its input events and runs until they are used
// up; it must leave no more alive than there was before it.
#pragma once

#include <memory>
#include <string_view>

#include "display/headless/input_script.h"
#include "kernel/kernel_state.h"
#include "support/fake_driver.h"
#include "support/test_system.h"
#include "system.h"

namespace w16fuzz {

class KeptPlatform {
  public:
    KeptPlatform() {
        w16::Settings settings = w16test::TestSettings(windir_.path());
        // A small heap, so that an input claiming a huge block costs little: the limit
        // itself, and what fails at it, are what the input meets.
        settings.heapLimit = 16u << 20;
        settings.blockLimit = 4u << 20;
        system_ = std::make_unique<w16::System>(
            std::move(settings), w16test::FakeDriver::Maker(driver_, SIZE{320, 240}));
        baseline_ = system_->LiveObjects().size();
    }
    ~KeptPlatform() { system_->SkipExitReport(); }

    w16::System& system() { return *system_; }
    const w16test::TempDir& windir() const { return windir_; }
    bool ended() const { return driver_->Ended(); }

    // Queues the events of a script (already known to be well formed) from now on, and lets
    // the run go on until `linger` milliseconds after the last of them.
    void Queue(std::string_view script, uint64_t linger) {
        std::string error;
        auto steps = w16::display::ParseInputScript(script, error);
        uint64_t at = system_->kernel().clock().Millis();
        for (const auto& step : steps ? *steps : std::vector<w16::display::ScriptStep>{}) {
            at += step.millis;
            for (const auto& event : step.events) driver_->Queue(event, at);
        }
        driver_->RunUntil(at + linger);
    }

    bool NothingNewAlive() const { return system_->LiveObjects().size() == baseline_; }

  private:
    w16test::TempDir windir_;
    w16test::FakeDriver* driver_ = nullptr;
    std::unique_ptr<w16::System> system_;
    std::size_t baseline_ = 0;
};

// The kept platform, made when there is none or the last input ended its run.
inline std::unique_ptr<KeptPlatform>& KeptPlatformSlot() {
    static std::unique_ptr<KeptPlatform> kept;
    return kept;
}

inline KeptPlatform& Kept() {
    auto& kept = KeptPlatformSlot();
    if (kept && kept->ended())
        kept.reset();
    if (!kept)
        kept = std::make_unique<KeptPlatform>();
    return *kept;
}

// Gives the platform up, so that another target of the same program can make its own.
inline void DropKept() {
    KeptPlatformSlot().reset();
}

}  // namespace w16fuzz
