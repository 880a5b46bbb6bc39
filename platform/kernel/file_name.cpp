// File names as the 16-bit system saw them: a name looked up in its directory without
// regard to ASCII letter case.
#include "kernel/file_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace w16::kernel {
namespace {

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters pair up: the bytes of other characters must be the same.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

struct DirectoryCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The entries of `directory` equal to `name` ignoring case, in byte order.
std::vector<std::string> EntriesLike(const std::string& directory, std::string_view name) {
    std::vector<std::string> found;
    std::unique_ptr<DIR, DirectoryCloser> dir(opendir(directory.c_str()));
    if (!dir)
        return found;
    while (const dirent* entry = readdir(dir.get())) {
        if (SameIgnoringCase(entry->d_name, name))
            found.emplace_back(entry->d_name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::string MatchFileName(const std::string& path,
                          const std::function<void(std::string_view)>& note) {
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat info {};
    if (name.empty() || name == "." || name == ".." || lstat(path.c_str(), &info) == 0)
        return path;
    std::string directory = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    std::vector<std::string> found = EntriesLike(directory, name);
    if (found.empty())
        return path;
    if (found.size() > 1 && note) {
        std::string line = "file name " + path + " matches";
        for (const std::string& entry : found) line += " " + entry;
        note(line + ": " + found.front() + " is used");
    }
    std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return prefix + found.front();
}

}  // namespace w16::kernel
