// Host files that the platform reads or writes on a user's word (settings files, the input
// script, pictures, help files, snapshots): what may stand at such a path, and the one safe
// way to read it and to write it.
//
// Reading opens without blocking (O_NONBLOCK, so that a FIFO or a device never holds up
// the open) and takes only a regular file, found so by fstat on what was opened, at most a
// given number of bytes of it. Writing goes only where a regular file or nothing stands: a
// symbolic link is followed to the regular file it names, and anything else (a directory,
// FIFO, device, socket, a link to one of those or to nothing) is refused. The new text goes
// to a temporary file made with O_EXCL beside the real target, with the target's mode,
// which is synced and renamed over it, so the target is always the old file or the new.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace w16::kernel {

// A descriptor closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, for the result of close() after a write.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

  private:
    int fd_;
};

// Opens a regular file for reading: its descriptor, or -1 with `error` saying why (empty
// when nothing stands at the path).
int OpenRegularFile(const std::string& path, std::string& error);

struct HostFileText {
    enum class State { Missing, Read, Unusable } state = State::Missing;
    std::string bytes;     // at most the limit given
    mode_t mode = 0;       // the file's permissions, when read
    bool complete = true;  // false when the file holds more than the limit
    std::string error;     // why it is unusable: the system's words, or what stands there
};

// Reads at most `limit` bytes of a regular file.
HostFileText ReadRegularFile(const std::string& path, std::size_t limit);

// Where a write to `path` goes.
struct WriteTarget {
    std::string path;       // the regular file itself, a link followed
    std::string directory;  // where it is, and where the temporary file goes
    std::string name;       // its name in that directory
    bool exists = false;
    mode_t mode = 0;  // its permissions, when it exists
};

// The target of a write to `path`; nullopt with `error` where no regular file or nothing
// stands there.
std::optional<WriteTarget> FindWriteTarget(const std::string& path, std::string& error);

// Writes `target` anew with what `fill` writes to the descriptor it is given, through
// `temporary` (a path in the target's directory that nothing holds; empty: a name of its
// own beside the target). The temporary file gets the target's mode, or `newMode` under
// the umask for a new file. False with `error` when any step fails; the target is then as
// it was and the temporary file is gone.
bool ReplaceFile(const WriteTarget& target, const std::string& temporary, mode_t newMode,
                 const std::function<bool(int descriptor)>& fill, std::string& error);

// Waits for a ReplaceFile under way in any thread to end, and keeps every later one from
// starting: for an end of the process from outside that cannot wait for the program (a
// start that a signal interrupts, a display that is gone), which then ends it at once.
void StopFileWrites();

}  // namespace w16::kernel
