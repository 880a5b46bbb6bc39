// USER's interface, one topic a header: windows and messages, painting, input, dialogs and
// controls, menus, system metrics and colours, help.
#pragma once

#include "user/api/window.h"
#include "user/api/paint.h"
#include "user/api/input.h"
#include "user/api/dialog.h"
#include "user/api/menu.h"
#include "user/api/metrics.h"
#include "user/api/help.h"
