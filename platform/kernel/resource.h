// Resources of loaded modules: the kernel's internal interface to their bytes.
//
// FindResource and the internal lookup below find a resource by type and name, each an
// integer id (MAKEINTRESOURCE, or a string "#id") or a string compared without regard to
// case. USER reads the bytes it needs (string blocks, icons) through ResourceBytes
// without copying them into global memory; the bytes belong to the module's image and
// live as long as it does.
#pragma once

#include <span>

#include "wintypes.h"

namespace w16::kernel {

// The bytes of the resource, or an empty span when the instance or the resource is not
// there. Reports nothing: callers that take a handle from the program report it.
std::span<const BYTE> ResourceBytes(HINSTANCE instance, LPCSTR name, LPCSTR type);

}  // namespace w16::kernel
