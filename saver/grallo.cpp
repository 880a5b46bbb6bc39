// The animal: its state block, its record's operations and the walk.
#include "saver/grallo.h"

#include "saver/cc.h"
#include "saver/random.h"
#include "shell/globals.h"
#include "sprite/dib.h"

#define STEP 6  // pixels an animal moves in one step, sideways and up or down

// Frame to show for each pose, on an even step and on an odd one. Frame 2 is never shown.
static const int16_t aFrameOfPose[8][2] = {
    {1, 0}, {1, 3}, {1, 4}, {1, 5}, {6, 0}, {6, 3}, {6, 4}, {6, 5},
};

int ChooseFrame(const ANIMAL FAR* lpAnimal) {
    if (lpAnimal->nPose < 0 || lpAnimal->nPose > 7)
        return 0;
    return aFrameOfPose[lpAnimal->nPose][lpAnimal->nStep & 1];
}

// The cell that shows a frame in the animal's current direction. Any non-zero direction
// counts as right, as it does for the move, so the index stays within the fourteen cells.
static HCELL GetAnimalCell(LPSAVERSTATE lpState, int nFrame) {
    return lpState->hCell[NUMFRAMES * (lpState->Animal.nDirection ? 1 : 0) + nFrame];
}

void InitializeAnimals(LPANIMAL lpAnimal, int16_t cxScreen, int16_t cyScreen) {
    int nRandom;

    lpAnimal->nPose = (int16_t)(NextRandom() % 8);
    lpAnimal->nDirection = (int16_t)(NextRandom() % 2);
    lpAnimal->nVerticalDirection = (int16_t)(NextRandom() % 2);
    // The numbers are drawn even for an empty screen, so that the walk's sequence keeps
    // its place; the animal then starts at 0.
    nRandom = NextRandom();
    lpAnimal->x = (int16_t)(cxScreen > 0 ? nRandom % cxScreen : 0);
    nRandom = NextRandom();
    lpAnimal->y = (int16_t)(cyScreen > 0 ? nRandom % cyScreen : 0);
    lpAnimal->nStep = 0;
    lpAnimal->hsBackground = 0;
}

void DestroyAnimal(LPANIMAL lpAnimal) {
    if (lpAnimal->hsBackground)
        DeleteSurface(lpAnimal->hsBackground);
}

void ValidatePosition(LPANIMAL lpAnimal, DWORD sizeCell, DWORD sizeScreen) {
    int16_t xMax = (int16_t)((int16_t)LOWORD(sizeScreen) - (int16_t)LOWORD(sizeCell));
    int16_t yMax = (int16_t)((int16_t)HIWORD(sizeScreen) - (int16_t)HIWORD(sizeCell));

    if (lpAnimal->x < 0) {
        lpAnimal->x = 0;
        lpAnimal->nDirection = 1;
    }
    if (lpAnimal->x > xMax) {
        lpAnimal->x = xMax;
        lpAnimal->nDirection = 0;
    }
    if (lpAnimal->y < 0) {
        lpAnimal->y = 0;
        lpAnimal->nVerticalDirection = 0;
    }
    if (lpAnimal->y > yMax) {
        lpAnimal->y = yMax;
        lpAnimal->nVerticalDirection = 1;
    }
}

void MoveRandom(LPANIMAL lpAnimal) {
    lpAnimal->x = (int16_t)(lpAnimal->x + (lpAnimal->nDirection ? STEP : -STEP));
    if (!(lpAnimal->nStep & 1) && NextRandom() % 15 == 1) {
        lpAnimal->y = (int16_t)(lpAnimal->y + (lpAnimal->nVerticalDirection == 1 ? -STEP : STEP));
    }
}

void ChangeDirection(LPANIMAL lpAnimal) {
    lpAnimal->nDirection = (int16_t)(lpAnimal->nDirection == 0 ? 1 : 0);
}

void ChangeVerticalDirection(LPANIMAL lpAnimal) {
    lpAnimal->nVerticalDirection = (int16_t)(lpAnimal->nVerticalDirection == 1 ? 0 : 1);
}

// Loads the fourteen frames and their masks into cells. A cell that cannot be made
// leaves 0 in its place, and its two DIBs are freed rather than left behind.
static void LoadCells(HINSTANCE hInstance, LPSAVERSTATE lpState) {
    HDIB hdibImage;
    HDIB hdibMask;
    int k;

    for (k = 0; k < NUMCELLS; k++) {
        hdibImage = LoadDIB(hInstance, MAKEINTRESOURCE(IDR_FIRSTFRAME + 2 * k));
        hdibMask = LoadDIB(hInstance, MAKEINTRESOURCE(IDR_FIRSTFRAME + 2 * k + 1));
        lpState->hCell[k] = CreateCell(hdibImage, hdibMask, GetDIBSize(hdibImage), FALSE);
        if (!lpState->hCell[k]) {
            if (hdibImage)
                DeleteDIB(hdibImage);
            if (hdibMask)
                DeleteDIB(hdibMask);
        }
    }
}

void InitScreenSaver(HINSTANCE hInstance, HWND hWnd, BOOL fConfigure) {
    HGLOBAL hState;
    LPSAVERSTATE lpState;

    lstrcpy(szName, "Grallix");
    if (fConfigure)
        return;

    SeedRandom(LOWORD(GetTickCount()));
    hState = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(SAVERSTATE));
    if (!hState)
        return;
    lpState = (LPSAVERSTATE)GlobalLock(hState);
    if (!lpState) {
        GlobalFree(hState);
        return;
    }

    lpState->cxScreen = (int16_t)GetSystemMetrics(SM_CXSCREEN);
    lpState->cyScreen = (int16_t)GetSystemMetrics(SM_CYSCREEN);
    InitializeAnimals(&lpState->Animal, lpState->cxScreen, lpState->cyScreen);
    LoadCells(hInstance, lpState);
    lpState->sizeCell = GetCellSize(lpState->hCell[0]);
    SetScreenSaverState(lpState);
}

void ExitScreenSaver(HINSTANCE hInstance, HWND hWnd, BOOL fConfigure) {
    LPSAVERSTATE lpState;
    HGLOBAL hState;
    int k;

    if (fConfigure)
        return;
    lpState = GetScreenSaverState();
    if (!lpState)
        return;

    for (k = 0; k < NUMCELLS; k++) {
        if (lpState->hCell[k])
            DeleteCell(lpState->hCell[k]);
    }
    DestroyAnimal(&lpState->Animal);
    hState = GlobalHandle(lpState);
    GlobalUnlock(hState);
    GlobalFree(hState);
}

// The step's random turns, before it moves: on odd steps a new pose now and then, on
// every step a horizontal reversal now and then, on odd steps a vertical one.
static void TurnRandom(LPANIMAL lpAnimal) {
    BOOL fOdd = lpAnimal->nStep & 1;

    if (fOdd && NextRandom() % 5 == 1)
        lpAnimal->nPose = (int16_t)(NextRandom() % 8);
    if (NextRandom() % 40 == 1)
        ChangeDirection(lpAnimal);
    if (fOdd && NextRandom() % 40 == 1)
        ChangeVerticalDirection(lpAnimal);
}

LRESULT AnimateProc(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime) {
    LPSAVERSTATE lpState;
    LPANIMAL lpAnimal;
    HDC hdc;
    HSURFACE hsBackground;
    int nFrame;

    lpState = GetScreenSaverState();
    if (!lpState)
        return 0;
    hdc = GetDC(hMainWindow);
    if (!hdc)
        return 0;
    lpAnimal = &lpState->Animal;

    TurnRandom(lpAnimal);
    nFrame = ChooseFrame(lpAnimal);
    MoveRandom(lpAnimal);
    ValidatePosition(lpAnimal, GetCellSize(GetAnimalCell(lpState, nFrame)),
                     MAKELONG(lpState->cxScreen, lpState->cyScreen));

    // The cell is chosen again after the clamp, so a step that turns at an edge already
    // shows the animal facing its new way.
    hsBackground = ShowCell(hdc, GetAnimalCell(lpState, nFrame), MAKELONG(lpAnimal->x, lpAnimal->y),
                            lpAnimal->hsBackground, MAKELONG(lpAnimal->xOld, lpAnimal->yOld));
    // A failed ShowCell leaves the old background surface valid; it is deleted here so
    // that the next step, which starts afresh, does not leave it behind.
    if (!hsBackground && lpAnimal->hsBackground)
        DeleteSurface(lpAnimal->hsBackground);
    lpAnimal->hsBackground = hsBackground;
    lpAnimal->xOld = lpAnimal->x;
    lpAnimal->yOld = lpAnimal->y;
    lpAnimal->nStep++;

    ReleaseDC(hMainWindow, hdc);
    return 0;
}

// The saved background may hold what covered the animal's place when it was taken (a
// dialog over the saver); the next step puts this one back instead.
void RefreshAnimalBackground(HSURFACE hsScene) {
    LPSAVERSTATE lpState;
    LPANIMAL lpAnimal;
    DWORD dwSize;

    lpState = GetScreenSaverState();
    if (!lpState || !lpState->Animal.hsBackground)
        return;
    lpAnimal = &lpState->Animal;
    if (hsScene) {
        SaveSurface(GetSurfaceDC(hsScene), lpAnimal->hsBackground, lpAnimal->xOld, lpAnimal->yOld);
    } else {
        dwSize = GetSurfaceSize(lpAnimal->hsBackground);
        PatBlt(GetSurfaceDC(lpAnimal->hsBackground), 0, 0, (short)LOWORD(dwSize),
               (short)HIWORD(dwSize), BLACKNESS);
    }
}

BOOL CALLBACK ConfigureDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hDlg, 0);
        return TRUE;
    }
    return FALSE;
}
