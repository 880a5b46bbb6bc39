// An empty module image, standing in until the resource compiler generates the real one.
#include "kernel/module_image.h"

const w16::kernel::ModuleImage w16ApplicationModule{"GRLX", "SCRNSAVE : Grallix"};
