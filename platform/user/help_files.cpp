// Where WinHelp looks for a help file that is named without a directory.
#include "user/help.h"

#include "kernel/file_name.h"

namespace w16::user {

// The build gives both fixed places: W16_INSTALLED_HELP_DIR, where the help files are
// installed, and W16_SOURCE_HELP_DIR, their copies in the source tree, so that a program
// run from its build directory finds them without being installed. The 16-bit system
// looked in the current directory, the Windows directory and the path instead.
std::vector<std::filesystem::path> HelpDirectories(const std::string& windowsDir) {
    std::vector<std::filesystem::path> dirs;
    // An empty place would mean the current directory, which is never searched.
    for (const std::string& dir :
         {windowsDir, std::string(W16_INSTALLED_HELP_DIR), std::string(W16_SOURCE_HELP_DIR)}) {
        if (!dir.empty())
            dirs.emplace_back(dir);
    }
    return dirs;
}

std::optional<std::filesystem::path> FindHelpFile(
    const std::string& name, std::span<const std::filesystem::path> dirs,
    const std::function<void(std::string_view)>& note) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::path& dir : dirs) {
        fs::path path = kernel::MatchFileName((dir / name).string(), note);
        if (fs::is_regular_file(path, error))
            return path;
    }
    return std::nullopt;
}

}  // namespace w16::user
