// w16rc: the resource compiler's interface, shared by the command line and the tests.
//
// CompileScript reads a resource script (and what it includes) into resources in the
// 16-bit binary layouts; ReadDefinition reads a module definition; GenerateSource writes
// the C++ source that defines the program's ModuleImage from both. Every fault in an input
// is thrown as an Error whose text is "file:line: reason"; nothing is half-written.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace w16rc {

using Bytes = std::vector<std::uint8_t>;

// A fault in an input, located at a file and line.
class Error : public std::runtime_error {
  public:
    Error(const std::string& file, int line, const std::string& reason)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason) {}
};

// A resource type or name: an integer id, or (when `name` is not empty) an upper-case name.
struct Key {
    std::uint16_t id = 0;
    std::string name;
    bool operator==(const Key&) const = default;
};

struct Resource {
    Key type;
    Key name;
    Bytes data;
};

struct ScriptOptions {
    std::vector<std::string> includeDirs;  // searched by #include after the including file's folder
};

struct Compiled {
    std::vector<Resource> resources;  // in the order the script gives them; an icon's
                                      // images come right before its group
    std::vector<std::string> files;   // every file read, the script first
};

Compiled CompileScript(const std::string& path, const ScriptOptions& options);

struct Export {
    std::string name;      // the exported name
    std::string internal;  // the C++ function it stands for
    std::uint16_t ordinal = 0;
    std::string header;  // the header that declares it ("; from HEADER"), or empty
    int line = 0;
};

struct Definition {
    std::string file;
    std::string name;
    std::string description;
    std::uint16_t expectedVersion = 0x030A;
    std::uint16_t heapSize = 0;
    std::uint16_t stackSize = 0;
    std::string code;  // the CODE and DATA attributes, as written
    std::string data;
    std::vector<Export> exports;
};

Definition ReadDefinition(const std::string& path);

// The generated source: the resources, and the exports with the address of each
// procedure, declared by the header its export names.
std::string GenerateSource(const std::vector<Resource>& resources, const Definition& definition);

}  // namespace w16rc
