// Password scrambling.
#include "shell/password.h"

// The key byte; see password.h before changing it.
#define PASSWORD_KEY 0xA5

// A byte that an initialization file keeps as it is, and that ends no text.
static BOOL IsAcceptable(BYTE b) {
    if (b <= 0x20)
        return FALSE;
    if ((b >= 0x7F && b <= 0x90) || (b >= 0x93 && b <= 0x9F))
        return FALSE;
    return b != '=' && b != '[' && b != ']';
}

BOOL TwiddleBits(LPBYTE lpbChar, WORD wValue) {
    BYTE bResult = (BYTE)(*lpbChar ^ LOBYTE(wValue));

    if (!IsAcceptable(bResult))
        return FALSE;
    *lpbChar = bResult;
    return TRUE;
}

// One position of a pass: iPrevious is the position handled just before in the same pass,
// or -1 at the first position, where the key byte takes its place.
static void ScrambleAt(LPSTR lpszText, int nLength, int i, int iPrevious) {
    BYTE bWork = (BYTE)lpszText[i];

    TwiddleBits(&bWork, (WORD)nLength);
    if (iPrevious < 0) {
        TwiddleBits(&bWork, PASSWORD_KEY);
    } else {
        TwiddleBits(&bWork, (WORD)i);
        TwiddleBits(&bWork, (BYTE)lpszText[iPrevious]);
    }
    lpszText[i] = (char)bWork;
}

void Encrypt(LPSTR lpszText) {
    int nLength = lstrlen(lpszText);
    int i;

    for (i = 0; i < nLength; i++) {
        ScrambleAt(lpszText, nLength, i, i - 1);
    }
    if (nLength < 2)
        return;
    for (i = nLength - 1; i >= 0; i--) {
        ScrambleAt(lpszText, nLength, i, i == nLength - 1 ? -1 : i + 1);
    }
}

void ConvertString(LPSTR lpszText) {
    AnsiUpper(lpszText);
    Encrypt(lpszText);
}
