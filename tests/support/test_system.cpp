// A fresh platform for one test.
#include "test_system.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace w16test {

// Gives a test a platform whose directories are temporary ones, unless its settings name others.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "w16test-XXXXXX").string();
    // mkdtemp puts the name it chose in place of the X's, so afterwards `pattern` is the path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

w16::Settings TestSettings(const std::string& windowsDir) {
    w16::Settings settings;
    settings.debug = true;
    settings.driver = "headless";
    settings.windowsDir = windowsDir;
    settings.runtimeDir = windowsDir;
    return settings;
}

TestSystem::TestSystem() : TestSystem(TestSettings("")) {}

TestSystem::TestSystem(w16::Settings settings) {
    // An empty directory in the settings asks for the test's own.
    if (settings.windowsDir.empty())
        settings.windowsDir = windir_.path();
    if (settings.runtimeDir.empty())
        settings.runtimeDir = windir_.path();
    system_ = std::make_unique<w16::System>(std::move(settings));
}

}  // namespace w16test
