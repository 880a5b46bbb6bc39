// The one header a program written on the platform includes: the types and the whole
// interface of KERNEL, GDI and USER.
#pragma once

#include "wintypes.h"
#include "kernel/kernel.h"
#include "gdi/gdi.h"
#include "user/user.h"
