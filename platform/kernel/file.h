// Files opened with OpenFile: host descriptors, tracked so that a descriptor the task did
// not open (or has closed) is a bad handle rather than some other file of the process.
//
// Names without a directory resolve against the current directory, as on the real
// system; no search path is walked. A name matches an entry of its directory in any
// letter case (file_name.h). Files still open at exit are listed as alive.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "wintypes.h"

namespace w16::kernel {

class Debug;

class Files {
  public:
    explicit Files(Debug& debug) : debug_(debug) {}
    ~Files();

    void Opened(int descriptor) { open_.insert(descriptor); }
    // True for a descriptor the task opened and has not closed; otherwise reports it.
    bool Check(const char* function, int descriptor);
    void Closed(int descriptor) { open_.erase(descriptor); }

    void ReportLive(std::vector<std::string>& lines) const;

  private:
    Debug& debug_;
    std::set<int> open_;
};

}  // namespace w16::kernel
