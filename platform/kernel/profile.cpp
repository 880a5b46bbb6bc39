// Initialization files: bounded reading, locked atomic writes, and the GetPrivateProfile
// and WritePrivateProfileString functions.
//
// Reading: at most 4 MiB of a regular file (a pipe or a directory reads as missing and is
// never waited on). A file that is there but cannot be read, or is longer, is said once a
// run on stderr, naming it and why: whoever relies on a setting in it (a saver's password)
// must learn that the defaults stand. Sections and keys match without regard to case,
// blanks around names and values do not count, a UTF-8 byte-order mark is passed over, `;`
// starts a comment, the first section and key of a name count, and a value in a pair of
// the same quote is read without them. GetPrivateProfileInt reads decimal digits in 16-bit
// arithmetic. A value the system hands the run (Settings::profileOverrides) reads in place
// of the file's, and the file is neither read nor written for it.
// Writing: a null value deletes the key, a null key the section; a changed key keeps its
// line, a new key after its section's last non-blank line, a new section at the end; lines
// end as the file's first does; everything else stays byte for byte, and a value that
// would not read back exactly is written in double quotes. A name or value that could not
// be read back (a `]` in a section, `=` in a key, a line break) is refused with 0. A write
// goes only where a regular file or nothing stands (a symbolic link followed to its
// regular file), and only then takes an exclusive flock on `.NAME.lock` beside that file,
// reads it afresh, writes `.NAME.new`, fsyncs it and renames it over the file, which keeps
// its mode (a new one is 0600; a symbolic link stays a link): a process killed at any
// point leaves the old file or the new one. A directory that cannot be written, a file
// that is not regular, longer than 4 MiB or read-only (for root too) is left as it is and
// the write gives 0. As on the real system the functions only return 0: telling the user
// is the program's business.
#include "kernel/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/ansi.h"
#include "kernel/debug.h"
#include "kernel/file_name.h"
#include "kernel/host_file.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "kernel/settings.h"
#include "kernel/text_copy.h"
#include "kernel/trace.h"

namespace w16::kernel {
namespace {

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

// Holds an exclusive flock on the lock file beside an initialization file.
class WriteLock {
  public:
    explicit WriteLock(const WriteTarget& target)
        : file_(open((target.directory + "/." + target.name + ".lock").c_str(),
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
std::string TemporaryFor(const WriteTarget& target) {
    return target.directory + "/." + target.name + ".new";
}

// Whether this process may replace the file: its owner write bit is set (which root,
// whom access() never refuses, honours too) and it is writable for this process.
bool MayReplace(const std::string& path, mode_t mode) {
    return (mode & S_IWUSR) != 0 && access(path.c_str(), W_OK) == 0;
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

}  // namespace

Profiles::Profiles(const Settings& settings, Debug& debug, Trace& trace)
    : settings_(settings), debug_(debug), trace_(trace) {}

// A file that exists but cannot be read, or holds more than is read, is said once a run on
// stderr: its settings (all, or those past the limit) are not seen, and whoever relies on
// one (a saver's password) must learn that the defaults are in force.
IniText Profiles::ReadText(const std::string& path) {
    HostFileText contents = ReadRegularFile(path, kMaxFileBytes);
    bool unusable = contents.state == HostFileText::State::Unusable;
    if ((unusable || !contents.complete) && told_.insert(path).second) {
        if (unusable)
            std::fprintf(stderr,
                         "w16: cannot read the settings file '%s': %s; the defaults are used\n",
                         path.c_str(), contents.error.c_str());
        else
            std::fprintf(stderr,
                         "w16: the settings file '%s' is larger than %zu MiB; what stands past "
                         "that is not read\n",
                         path.c_str(), kMaxFileBytes >> 20);
    }
    return IniText(contents.state == HostFileText::State::Read ? std::move(contents.bytes) : "");
}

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
    std::string error;
    std::optional<WriteTarget> target = FindWriteTarget(Resolve(named), error);
    if (!target) {
        debug_.Report("WritePrivateProfileString: " + Resolve(named) + ": " + error);
        return FALSE;
    }
    WriteLock lock(*target);
    if (!lock.locked())
        return FALSE;
    // With the lock held no other writer is at work, so a temporary file is what a writer
    // killed before its rename left behind.
    std::string temporary = TemporaryFor(*target);
    unlink(temporary.c_str());
    HostFileText contents = ReadRegularFile(target->path, kMaxFileBytes);
    if (contents.state == HostFileText::State::Unusable || !contents.complete) {
        debug_.Report("WritePrivateProfileString: " + target->path + " cannot be rewritten safely");
        return FALSE;
    }
    // What the file is now, under the lock: another writer may have made it meanwhile.
    target->exists = contents.state == HostFileText::State::Read;
    target->mode = contents.mode;
    if (target->exists && !MayReplace(target->path, target->mode)) {
        debug_.Report("WritePrivateProfileString: " + target->path + " is read-only");
        return FALSE;
    }
    IniText text(std::move(contents.bytes));
    bool changed = !key     ? text.DeleteSection(section)
                   : !value ? text.DeleteKey(section, key)
                            : text.Set(section, key, value);
    // A new file holding settings is its owner's alone.
    auto fill = [&text](int fd) { return WriteAll(fd, text.Bytes()); };
    if (changed && !ReplaceFile(*target, temporary, 0600, fill, error)) {
        debug_.Report("WritePrivateProfileString: " + target->path + ": " + error);
        return FALSE;
    }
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
