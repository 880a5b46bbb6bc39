// A fresh platform for one test: debug kernel on, a Windows directory of its own, virtual
// time and an in-memory screen.
#pragma once

#include <memory>
#include <string>

#include "system.h"

namespace w16test {

// A temporary directory, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Settings for a test: debug on, headless virtual clock, the given Windows directory.
w16::Settings TestSettings(const std::string& windowsDir);

// A platform context for one test, with its own Windows directory.
class TestSystem {
  public:
    explicit TestSystem(w16::Settings settings);
    TestSystem();
    w16::System& system() { return *system_; }
    const TempDir& windir() const { return windir_; }

  private:
    TempDir windir_;
    std::unique_ptr<w16::System> system_;
};

}  // namespace w16test
