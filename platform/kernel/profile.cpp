// Initialization files: bounded reading, locked atomic writes, and the GetPrivateProfile
// and WritePrivateProfileString functions.
#include "kernel/profile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kernel/ansi.h"
#include "kernel/debug.h"
#include "kernel/file_name.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "kernel/settings.h"
#include "kernel/text_copy.h"
#include "kernel/trace.h"

namespace w16::kernel {
namespace {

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

struct FileContents {
    enum class State { Missing, Read, Unusable } state = State::Missing;
    std::string bytes;
    mode_t mode = 0600;    // the file's permissions, or those of a new file
    bool complete = true;  // false when the file is longer than is read
};

// At most kMaxFileBytes of a regular file. Anything else (a directory, a pipe, a device)
// is unusable: it is never waited on or read without end.
FileContents ReadBounded(const std::string& path) {
    FileContents contents;
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        if (errno != ENOENT)
            contents.state = FileContents::State::Unusable;
        return contents;
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        contents.state = FileContents::State::Unusable;
        return contents;
    }
    contents.mode = info.st_mode & 07777;
    // One byte more than is kept tells a file that is too long.
    char chunk[64 << 10];
    while (contents.bytes.size() <= Profiles::kMaxFileBytes) {
        std::size_t want = Profiles::kMaxFileBytes + 1 - contents.bytes.size();
        ssize_t step = read(file.get(), chunk, want < sizeof chunk ? want : sizeof chunk);
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0) {
            contents.state = FileContents::State::Unusable;
            return contents;
        }
        if (step == 0)
            break;
        contents.bytes.append(chunk, static_cast<std::size_t>(step));
    }
    contents.complete = contents.bytes.size() <= Profiles::kMaxFileBytes;
    if (!contents.complete)
        contents.bytes.resize(Profiles::kMaxFileBytes);
    contents.state = FileContents::State::Read;
    return contents;
}

bool WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t step = write(fd, bytes.data() + done, bytes.size() - done);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        done += static_cast<std::size_t>(step);
    }
    return true;
}

// Makes a directory and its missing parents, readable by their owner only.
bool MakeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// The file a write replaces: a symbolic link is followed, so that the link stays.
std::string WriteTarget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

// Holds an exclusive flock on the lock file beside an initialization file.
class WriteLock {
  public:
    WriteLock(const std::string& directory, const std::string& name)
        : file_(open((directory + "/." + name + ".lock").c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        while (file_.get() >= 0 && !(locked_ = flock(file_.get(), LOCK_EX) == 0) &&
               errno == EINTR) {
        }
    }
    bool locked() const { return locked_; }

  private:
    Descriptor file_;
    bool locked_ = false;
};

// The temporary file a write fills before it renames it over the file.
std::string TemporaryFor(const std::string& directory, const std::string& name) {
    return directory + "/." + name + ".new";
}

// Whether this process may replace the file: its owner write bit is set (which root,
// whom access() never refuses, honours too) and it is writable for this process.
bool MayReplace(const std::string& path, mode_t mode) {
    return (mode & S_IWUSR) != 0 && access(path.c_str(), W_OK) == 0;
}

// Replaces the file with new bytes through a temporary file in the same directory.
bool Replace(const std::string& directory, const std::string& name, const std::string& path,
             const std::string& bytes, mode_t mode) {
    std::string temporary = TemporaryFor(directory, name);
    Descriptor file(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0)
        return false;
    bool written = fchmod(file.get(), mode) == 0 && WriteAll(file.get(), bytes) &&
                   fsync(file.get()) == 0 && file.Close();
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    Descriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        fsync(folder.get());
    return true;
}

// A zero-separated list into the buffer, ending with two zeros; cut to fit, the last name
// cut short and still followed by both zeros, as the real functions do.
int CopyList(const std::string& list, char* buffer, std::size_t size) {
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty() && size >= 2)
            buffer[1] = '\0';
        return static_cast<int>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = buffer[size - 1] = '\0';
    return static_cast<int>(size - 2);
}

IniText ReadText(const std::string& path) {
    FileContents contents = ReadBounded(path);
    return IniText(contents.state == FileContents::State::Read ? std::move(contents.bytes) : "");
}

}  // namespace

Profiles::Profiles(const Settings& settings, Debug& debug, Trace& trace)
    : settings_(settings), debug_(debug), trace_(trace) {}

std::string Profiles::Resolve(std::string_view file) const {
    std::string path = file.find('/') != std::string_view::npos
                           ? std::string(file)
                           : settings_.windowsDir + "/" + std::string(file);
    return MatchFileName(path, [this](std::string_view line) { trace_.Line(line); });
}

std::optional<std::string> Profiles::Overridden(LPCSTR section, LPCSTR key, LPCSTR file) const {
    if (!section || !key || !file)
        return std::nullopt;
    for (const ProfileOverride& given : settings_.profileOverrides) {
        if (Resolve(given.file) == Resolve(file) && EqualNoCase(given.section, section) &&
            EqualNoCase(given.key, key))
            return given.value;
    }
    return std::nullopt;
}

int Profiles::GetString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, int size,
                        LPCSTR file) {
    if (!buffer || size <= 0)
        return 0;
    auto room = static_cast<std::size_t>(size);
    if (auto value = Overridden(section, key, file))
        return static_cast<int>(CopyCut(*value, buffer, room));
    IniText text = file ? ReadText(Resolve(file)) : IniText();
    if (!section)
        return CopyList(text.SectionList(room), buffer, room);
    if (!key)
        return CopyList(text.KeyList(section, room), buffer, room);
    if (auto value = text.Value(section, key))
        return static_cast<int>(CopyCut(*value, buffer, room));
    std::string_view otherwise = fallback ? fallback : "";
    otherwise = otherwise.substr(0, otherwise.find_last_not_of(" \t") + 1);
    return static_cast<int>(CopyCut(otherwise, buffer, room));
}

UINT Profiles::GetInt(LPCSTR section, LPCSTR key, int fallback, LPCSTR file) {
    std::optional<std::string> value = Overridden(section, key, file);
    if (!value && section && key && file)
        value = ReadText(Resolve(file)).Value(section, key);
    // An empty value counts as missing.
    if (!value || value->empty())
        return static_cast<UINT>(fallback);
    // Decimal digits up to the first other character, in 16-bit arithmetic.
    UINT result = 0;
    for (char c : *value) {
        if (c < '0' || c > '9')
            break;
        result = static_cast<UINT>(result * 10 + (c - '0'));
    }
    return result;
}

BOOL Profiles::Write(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section || !file || !*file)
        return FALSE;
    if (!IniText::WritableSection(section) || (key && !IniText::WritableKey(key)) ||
        (value && !IniText::WritableValue(value))) {
        debug_.Report(
            "WritePrivateProfileString: a line break, or a name that cannot be read back");
        return FALSE;
    }
    std::string named(file);
    if (named.find('/') == std::string::npos && !MakeDirectories(settings_.windowsDir))
        return FALSE;
    std::string path = WriteTarget(Resolve(named));
    auto slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    WriteLock lock(directory, name);
    if (!lock.locked())
        return FALSE;
    // With the lock held no other writer is at work, so a temporary file is what a writer
    // killed before its rename left behind.
    unlink(TemporaryFor(directory, name).c_str());
    FileContents contents = ReadBounded(path);
    if (contents.state == FileContents::State::Unusable || !contents.complete) {
        debug_.Report("WritePrivateProfileString: " + path + " cannot be rewritten safely");
        return FALSE;
    }
    if (contents.state == FileContents::State::Read && !MayReplace(path, contents.mode)) {
        debug_.Report("WritePrivateProfileString: " + path + " is read-only");
        return FALSE;
    }
    IniText text(std::move(contents.bytes));
    bool changed = !key     ? text.DeleteSection(section)
                   : !value ? text.DeleteKey(section, key)
                            : text.Set(section, key, value);
    if (changed && !Replace(directory, name, path, text.Bytes(), contents.mode))
        return FALSE;
    std::string event = "ini write " + named + " [" + section + "]";
    if (key)
        event += std::string(" ") + key;
    trace_.Line(event);
    return TRUE;
}

}  // namespace w16::kernel

namespace {

w16::kernel::Profiles& Ini() {
    return w16::kernel::TheKernel().profiles();
}

}  // namespace

UINT WINAPI GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int iDefault,
                                 LPCSTR lpszFilename) {
    return Ini().GetInt(lpszSection, lpszEntry, iDefault, lpszFilename);
}

int WINAPI GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                                   LPSTR lpszReturnBuffer, int cbReturnBuffer,
                                   LPCSTR lpszFilename) {
    return Ini().GetString(lpszSection, lpszEntry, lpszDefault, lpszReturnBuffer, cbReturnBuffer,
                           lpszFilename);
}

BOOL WINAPI WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString,
                                      LPCSTR lpszFilename) {
    return Ini().Write(lpszSection, lpszEntry, lpszString, lpszFilename);
}
