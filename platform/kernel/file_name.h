// File names as the 16-bit system saw them: their letter case does not count.
//
// MS-DOS kept names in capitals and matched them in any case, so a program may name
// "control.ini" a file that its set-up wrote as CONTROL.INI, or that a person copied over
// as Control.ini. A host file system counts case, so a name the program gives is looked up
// within its directory: the entry of that exact spelling when there is one, else the entry
// equal to it when ASCII letter case is ignored. Several such entries (the host allows
// CONTROL.INI beside control.ini) are an ambiguity the 16-bit system never had: the first
// in byte order is taken, the same on every run, and the trace says so. A name that
// matches nothing stays as the program spelled it, so a new file gets that spelling.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace w16::kernel {

// The path of the entry that the last part of `path` names in its directory, as above;
// `path` itself when that entry exists or none matches. `note` hears one line for the
// trace when several entries match.
std::string MatchFileName(const std::string& path,
                          const std::function<void(std::string_view)>& note = {});

}  // namespace w16::kernel
