// A module as the resource compiler leaves it: what the loader builds an instance from.
//
// The generated source of a program defines one ModuleImage, w16ApplicationModule, from
// its resource script and module definition; tests build small ones of their own.
// Resource data is in the layouts the 16-bit system used (string tables in blocks of 16,
// dialog templates in the 16-bit binary layout, icons as icon resources, custom types as
// their files' bytes).
#pragma once

#include <cstddef>
#include <span>

#include "wintypes.h"

namespace w16::kernel {

// A resource type or name: an integer id, or a name (upper case, as the 16-bit compiler
// stored names) when `name` is not null.
struct ResourceKey {
    WORD id = 0;
    const char* name = nullptr;
};

struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    const BYTE* data = nullptr;
    std::size_t size = 0;
};

struct ExportEntry {
    WORD ordinal = 0;
    const char* name = nullptr;  // the exported name, as the module definition gives it
    FARPROC procedure = nullptr;
};

struct ModuleImage {
    const char* name = "";          // module name (NAME or the module definition's first line)
    const char* description = "";   // DESCRIPTION
    WORD heapSize = 0;              // HEAPSIZE
    WORD stackSize = 0;             // STACKSIZE
    WORD expectedVersion = 0x030A;  // EXETYPE / expected Windows version, major in the high byte
    std::span<const ResourceEntry> resources;
    std::span<const ExportEntry> exports;
};

}  // namespace w16::kernel

// The program's own module, defined by the source that the resource compiler generates.
extern const w16::kernel::ModuleImage w16ApplicationModule;
