// The walks on the monitors beside a full-screen saver's own: a hosted run of the same
// program in each monitor's cover (X11).
#pragma once

#include <sys/types.h>

#include <vector>

namespace w16::display {

// One hosted run of this program per cover window: `/proc/self/exe -window-id COVER`,
// with the saver's environment and its choice of clearing, so each draws into its own
// monitor with its own random walk (seeded from the real clock at its own start) and
// reads what the cover shows as the scene it walks over. A hosted run takes no input,
// shows no prompt and has its own instance lock (its key is its window), so the saver on
// the primary monitor keeps the grabs, the prompt and the end. Each run ends with the
// saver, or with its cover: SIGTERM, and reaped; it also ends when the saver dies
// (SIGTERM on the parent's death) or when its window goes.
class MonitorWalks {
  public:
    MonitorWalks() = default;
    ~MonitorWalks();
    MonitorWalks(const MonitorWalks&) = delete;
    MonitorWalks& operator=(const MonitorWalks&) = delete;

    // Starts a walk in `window`, black at first or over what the window shows.
    void Start(unsigned long window, bool black);
    // Ends the walk in `window`, if there is one.
    void End(unsigned long window);
    // Ends every walk, all together.
    void EndAll();
    // Reaps the runs that ended on their own.
    void ReapEnded();

  private:
    struct Walk {
        unsigned long window = 0;
        pid_t pid = 0;
    };
    static void Reap(std::vector<Walk> ending);

    std::vector<Walk> walks_;
};

}  // namespace w16::display
