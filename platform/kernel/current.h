// The current state of a subsystem: the one Kernel, Gdi or User that the API functions
// reach (TheKernel(), TheGdi(), TheUser()).
//
// A subsystem's state holds a Current<itself> as its first member, so that it is current
// from before its parts are made until after they are gone. Each subsystem keeps its own,
// so that none of them depends on the context that makes them all (system.h).
#pragma once

namespace w16 {

// Stop the process: a Windows function was called with no platform context, or a second
// `what` was made while one exists. Both are programming errors.
[[noreturn]] void NoCurrentState();
[[noreturn]] void SecondCurrentState(const char* what);

template <class State>
class Current {
  public:
    Current(State* state, const char* what) {
        if (instance_)
            SecondCurrentState(what);
        instance_ = state;
    }
    ~Current() { instance_ = nullptr; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

    static State& Get() {
        if (!instance_)
            NoCurrentState();
        return *instance_;
    }

  private:
    static inline State* instance_ = nullptr;
};

}  // namespace w16
