// A file's whole text, for tests that look at what a program wrote (a log, its stderr).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace w16test {

// The file's text; empty when it cannot be read.
inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace w16test
