// The animal: the saver's state block, the animal record and the walk.
//
// InitScreenSaver fills the display name in both modes; in saver mode it also seeds the
// walk's generator from the tick count, places the animal at random on the screen, loads
// the fourteen cells (seven frames facing left, then seven facing right, from the "DIB"
// resources 101..128) and hands the state block, locked for its whole life, to
// SetScreenSaverState. AnimateProc takes one step of the walk on each timer tick and
// draws it with ShowCell; ExitScreenSaver frees the cells, the background surface and the
// block. RefreshAnimalBackground, after the saver window was erased, makes the animal's
// saved background the scene again: the part of hsScene under the animal, or black when
// hsScene is 0. One seed fixes the whole walk: nothing else draws from the generator.
// Positions, sizes and directions are 16-bit signed values; sizes travel packed, the
// width in the low word and the height in the high word.
#pragma once

#include <windows.h>

#include "sprite/animate.h"

#define NUMFRAMES 7               // frames for each facing direction
#define NUMCELLS (2 * NUMFRAMES)  // cell index = NUMFRAMES * direction + frame
#define IDR_FIRSTFRAME 101        // image of cell 0; its mask follows, then cell 1's image

typedef struct tagANIMAL {
    HSURFACE hsBackground;  // the screen under the animal where it was last drawn
    int16_t xOld;           // where the animal was last drawn
    int16_t yOld;
    int16_t nDirection;          // 0 moving left, 1 moving right
    int16_t nVerticalDirection;  // 1 moving up, 0 moving down
    int16_t nPose;               // 0..7: the pair of frames the animal alternates between
    int16_t x;                   // the current top-left corner
    int16_t y;
    WORD nStep;  // steps taken; its lowest bit makes a step even or odd
} ANIMAL;
typedef ANIMAL FAR* LPANIMAL;

typedef struct tagSAVERSTATE {
    HCELL hCell[NUMCELLS];
    ANIMAL Animal;
    DWORD sizeCell;    // the size of cell 0
    int16_t cxScreen;  // the screen's size, packed as one size by the step
    int16_t cyScreen;
} SAVERSTATE;
typedef SAVERSTATE FAR* LPSAVERSTATE;

void InitScreenSaver(HINSTANCE hInstance, HWND hWnd, BOOL fConfigure);
void ExitScreenSaver(HINSTANCE hInstance, HWND hWnd, BOOL fConfigure);
LRESULT AnimateProc(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime);
void RefreshAnimalBackground(HSURFACE hsScene);
BOOL CALLBACK ConfigureDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

void InitializeAnimals(LPANIMAL lpAnimal, int16_t cxScreen, int16_t cyScreen);
void DestroyAnimal(LPANIMAL lpAnimal);
void ValidatePosition(LPANIMAL lpAnimal, DWORD sizeCell, DWORD sizeScreen);
void MoveRandom(LPANIMAL lpAnimal);
void ChangeDirection(LPANIMAL lpAnimal);
void ChangeVerticalDirection(LPANIMAL lpAnimal);
int ChooseFrame(const ANIMAL FAR* lpAnimal);
