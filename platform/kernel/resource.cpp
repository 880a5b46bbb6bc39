// Resources: FindResource, LoadResource, LockResource, FreeResource, SizeofResource and
// LoadString over the resources of a loaded module's image.
//
// An HRSRC names the resource's place in its module's table (it is only ever used with
// its instance, as the calls take both). LoadResource copies the bytes into a global
// block of their own, so that the program's pointer never reaches the module's image. The
// block is fixed, as a loaded resource stays put while it is in use: LockResource needs
// no unlock, and FreeResource frees it whatever its lock count. Unlike the 16-bit
// system, loading a resource twice gives two blocks, each freed by its FreeResource.
#include "kernel/resource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "kernel/text_copy.h"

namespace w16::kernel {
namespace {

constexpr WORD kStringType = 6;

// Whether a table key stands for what the caller names: an integer id, "#id", or a name.
bool Matches(const ResourceKey& key, LPCSTR wanted) {
    if (IS_INTRESOURCE(wanted))
        return !key.name && key.id == static_cast<WORD>(reinterpret_cast<uintptr_t>(wanted));
    if (wanted[0] == '#') {
        char* end = nullptr;
        unsigned long id = std::strtoul(wanted + 1, &end, 10);
        return !key.name && *end == '\0' && end != wanted + 1 && id == key.id;
    }
    if (!key.name)
        return false;
    std::size_t i = 0;
    for (; wanted[i] && key.name[i]; ++i) {
        if (std::toupper(static_cast<unsigned char>(wanted[i])) !=
            std::toupper(static_cast<unsigned char>(key.name[i])))
            return false;
    }
    return wanted[i] == key.name[i];
}

// The index of the resource in the image's table, or -1.
int Find(const ModuleImage& image, LPCSTR name, LPCSTR type) {
    if (!name || !type)
        return -1;
    for (std::size_t i = 0; i < image.resources.size(); ++i) {
        const ResourceEntry& entry = image.resources[i];
        if (Matches(entry.type, type) && Matches(entry.name, name))
            return static_cast<int>(i);
    }
    return -1;
}

// Handles of the resource kind, made from the table index: 0 is never one.
constexpr std::size_t kMaxResources = HandleTable<int>::kSlots - 1;
HRSRC MakeHandle(int index) {
    return static_cast<HRSRC>(((index + 1) << 4) | static_cast<WORD>(HandleKind::Resource));
}

// The entry that a handle names in the instance's image, or null (reported).
const ResourceEntry* Entry(const char* function, HINSTANCE instance, HRSRC resource) {
    const ModuleImage* image = TheKernel().modules().Image(instance);
    if (!image) {
        TheKernel().debug().InvalidHandle(function, instance);
        return nullptr;
    }
    std::size_t slot = resource >> 4;
    if ((resource & 0xF) != static_cast<WORD>(HandleKind::Resource) || slot == 0 ||
        slot > image->resources.size()) {
        TheKernel().debug().InvalidHandle(function, resource);
        return nullptr;
    }
    return &image->resources[slot - 1];
}

// String `id` from its block: 16 strings, each a length byte and its characters. A block
// that ends early (or is missing) has no such string.
std::string_view StringFromBlock(std::span<const BYTE> block, UINT id) {
    std::size_t at = 0;
    for (UINT slot = 0; slot < id % 16; ++slot) {
        if (at >= block.size())
            return {};
        at += 1 + block[at];
    }
    if (at >= block.size())
        return {};
    std::size_t length = block[at];
    if (length > block.size() - at - 1)
        return {};
    return {reinterpret_cast<const char*>(block.data() + at + 1), length};
}

}  // namespace

std::span<const BYTE> ResourceBytes(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    const ModuleImage* image = TheKernel().modules().Image(instance);
    int index = image ? Find(*image, name, type) : -1;
    if (index < 0)
        return {};
    const ResourceEntry& entry = image->resources[index];
    return {entry.data, entry.size};
}

}  // namespace w16::kernel

using namespace w16::kernel;

HRSRC WINAPI FindResource(HINSTANCE hinst, LPCSTR lpszName, LPCSTR lpszType) {
    const ModuleImage* image = TheKernel().modules().Image(hinst);
    if (!image) {
        TheKernel().debug().InvalidHandle("FindResource", hinst);
        return 0;
    }
    int index = Find(*image, lpszName, lpszType);
    if (index < 0 || static_cast<std::size_t>(index) >= kMaxResources)
        return 0;
    return MakeHandle(index);
}

HGLOBAL WINAPI LoadResource(HINSTANCE hinst, HRSRC hrsrc) {
    const ResourceEntry* entry = Entry("LoadResource", hinst, hrsrc);
    if (!entry)
        return 0;
    // A block of at least one byte, so that an empty resource still has a handle.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, entry->size ? static_cast<DWORD>(entry->size) : 1);
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    if (entry->size)
        std::memcpy(bytes, entry->data, entry->size);
    return block;
}

void FAR* WINAPI LockResource(HGLOBAL hglb) {
    return hglb ? GlobalLock(hglb) : nullptr;
}

// As on the 16-bit system, FALSE when the resource was freed.
BOOL WINAPI FreeResource(HGLOBAL hglbResource) {
    return GlobalFree(hglbResource) != 0;
}

DWORD WINAPI SizeofResource(HINSTANCE hinst, HRSRC hrsrc) {
    const ResourceEntry* entry = Entry("SizeofResource", hinst, hrsrc);
    return entry ? static_cast<DWORD>(entry->size) : 0;
}

// USER's on the 16-bit system; it reads the kernel's resources, so it lives here. A missing
// string gives 0 and an empty text (when there is room for one).
int WINAPI LoadString(HINSTANCE hinst, UINT idResource, LPSTR lpszBuffer, int cbBuffer) {
    if (!TheKernel().modules().Image(hinst)) {
        TheKernel().debug().InvalidHandle("LoadString", hinst);
        return 0;
    }
    if (!lpszBuffer || cbBuffer <= 0)
        return 0;
    std::span<const BYTE> block =
        ResourceBytes(hinst, MAKEINTRESOURCE(idResource / 16 + 1), MAKEINTRESOURCE(kStringType));
    return static_cast<int>(CopyCut(StringFromBlock(block, idResource), lpszBuffer,
                                    static_cast<std::size_t>(cbBuffer)));
}
