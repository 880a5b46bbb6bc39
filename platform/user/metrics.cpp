// System metrics: the Windows 3.1 values of a VGA display, with the screen's real size.
#include "kernel/services.h"
#include "user/user_state.h"
#include "windows.h"

// Answers from one switch: the full-screen sizes follow the screen size held in the shared user
// state, and nearly everything else is a constant. The frame, caption and message-box code takes
// its measures from here, so a changed constant moves both what is drawn and where the mouse hits.
int WINAPI GetSystemMetrics(int nIndex) {
    using namespace w16;
    const user::User& user = user::TheUser();
    int cx = user.screen().cx, cy = user.screen().cy;
    switch (nIndex) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return cx;
        case SM_CYSCREEN:
            return cy;
        case SM_CYFULLSCREEN:
            // Takes off the caption's height: a screen 480 high gives 460. The 20 has to stay
            // equal to SM_CYCAPTION.
            return cy - 20;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 17;
        case SM_CYCAPTION:
            return 20;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
        case SM_CXFRAME:
        case SM_CYFRAME:
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 18;
        case SM_MOUSEPRESENT:
            return 1;
        case SM_DEBUG:
            return user.debug() ? 1 : 0;
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return 100;
        case SM_CYMIN:
        case SM_CYMINTRACK:
            return 27;
        case SM_CXICONSPACING:
            return 75;
        case SM_CYICONSPACING:
            return 72;
        case SM_PENWINDOWS:
            return kernel::PenModule();
        default:
            // An index without a case gives 0, which a caller cannot tell from a metric that
            // really is 0.
            return 0;
    }
}
