// Pointing Xlib at a cache of the compiled compose table.
#include "display/x11/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace w16::display {

namespace {

// Each missing directory along `dir`, made mode 0700 as the user's cache directories are.
void MakeDirectories(const std::string& dir) {
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        ::mkdir(dir.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(dir.c_str(), 0700);
}

bool IsOwnUnshared(const std::string& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 022) == 0;
}

}  // namespace

bool UseComposeCache(const std::string& dir) {
    if (dir.empty())
        return false;
    MakeDirectories(dir);
    if (!IsOwnUnshared(dir))
        return false;
    // The environment is Xlib's only way in. It is set before the driver starts any thread,
    // and the platform starts no program that would inherit it.
    return ::setenv("XCOMPOSECACHE", dir.c_str(), 1) == 0;
}

}  // namespace w16::display
