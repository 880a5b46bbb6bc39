// Host files read and written on a user's word: regular files only, opened without
// blocking, bounded, and replaced through a temporary file beside the real target.
#include "kernel/host_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace w16::kernel {
namespace {

// What stands at a path that is no regular file, in words.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory, not a regular file";
    if (S_ISFIFO(mode))
        return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    return "not a regular file";
}

// Held by a replacement for as long as it writes and renames, and by an end from outside
// before it ends the process, so that the end never comes between the two.
std::mutex& WriteInProgress() {
    static std::mutex mutex;
    return mutex;
}

// A name beside the target that is no one else's: ".NAME." and six random characters.
std::string TemporaryName(const WriteTarget& target) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random(std::random_device{}());
    std::string name = target.directory + "/." + target.name + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

int OpenRegularFile(const std::string& path, std::string& error) {
    error.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            error = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        error = known ? KindOf(info.st_mode) : std::strerror(errno);
        close(fd);
        return -1;
    }
    // A regular file reads the same either way; later reads may block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

HostFileText ReadRegularFile(const std::string& path, std::size_t limit) {
    HostFileText text;
    Descriptor file(OpenRegularFile(path, text.error));
    if (file.get() < 0) {
        if (!text.error.empty())
            text.state = HostFileText::State::Unusable;
        return text;
    }
    struct stat info {};
    fstat(file.get(), &info);
    text.mode = info.st_mode & 07777;
    // One byte more than is kept tells a file that is too long.
    char chunk[64 << 10];
    while (text.bytes.size() <= limit) {
        std::size_t want = limit + 1 - text.bytes.size();
        ssize_t step = read(file.get(), chunk, want < sizeof chunk ? want : sizeof chunk);
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0) {
            text.error = std::strerror(errno);
            text.state = HostFileText::State::Unusable;
            text.bytes.clear();
            return text;
        }
        if (step == 0)
            break;
        text.bytes.append(chunk, static_cast<std::size_t>(step));
    }
    text.complete = text.bytes.size() <= limit;
    if (!text.complete)
        text.bytes.resize(limit);
    text.state = HostFileText::State::Read;
    return text;
}

std::optional<WriteTarget> FindWriteTarget(const std::string& path, std::string& error) {
    WriteTarget target;
    target.path = path;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            error = std::strerror(errno);
            return std::nullopt;
        }
    } else {
        if (S_ISLNK(info.st_mode)) {
            char real[PATH_MAX];
            if (!realpath(path.c_str(), real)) {
                error = errno == ENOENT ? "a symbolic link to no file"
                                        : SystemError("a symbolic link that cannot be followed");
                return std::nullopt;
            }
            target.path = real;
            if (stat(real, &info) != 0) {
                error = std::strerror(errno);
                return std::nullopt;
            }
        }
        if (!S_ISREG(info.st_mode)) {
            error = KindOf(info.st_mode);
            return std::nullopt;
        }
        target.exists = true;
        target.mode = info.st_mode & 07777;
    }
    auto slash = target.path.rfind('/');
    target.directory = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : target.path.substr(0, slash);
    target.name = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    return target;
}

bool ReplaceFile(const WriteTarget& target, const std::string& temporary, mode_t newMode,
                 const std::function<bool(int descriptor)>& fill, std::string& error) {
    std::lock_guard writing(WriteInProgress());
    std::string made = temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        if (temporary.empty())
            made = TemporaryName(target);
        fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  target.exists ? 0600 : newMode);
        if (fd < 0 && (errno != EEXIST || !temporary.empty()))
            break;
    }
    Descriptor file(fd);
    if (file.get() < 0) {
        error = SystemError("cannot make a temporary file beside it");
        return false;
    }
    bool written = (!target.exists || fchmod(file.get(), target.mode) == 0) && fill(file.get()) &&
                   fsync(file.get()) == 0 && file.Close();
    if (!written || rename(made.c_str(), target.path.c_str()) != 0) {
        error = SystemError(written ? "cannot rename the temporary file over it" : "cannot write");
        unlink(made.c_str());
        return false;
    }
    Descriptor folder(open(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        fsync(folder.get());
    return true;
}

void StopFileWrites() {
    // Held for good: the process ends while it holds it.
    WriteInProgress().lock();
}

}  // namespace w16::kernel
