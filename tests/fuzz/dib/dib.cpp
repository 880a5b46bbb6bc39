// DIB bytes: the image of a "DIB" resource (a whole .BMP file) through the sprite
// engine's loaders, then, when one accepts it, through DrawDIB, StretchDIB, StretchDIBits
// and SetDIBitsToDevice onto a colour and a monochrome bitmap. An input is one byte of
// options, then the bytes. Properties: no fault (the sanitizers watch every read), a
// loaded block holds what its header claims, and nothing stays alive afterwards.
#include <fstream>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/fuzz_platform.h"
#include "kernel/kernel_state.h"
#include "sprite/dib.h"

namespace {

using w16::kernel::ModuleImage;
using w16::kernel::ResourceEntry;
using w16::kernel::TheKernel;

const DWORD kRops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, DSTINVERT};

// Every way the sprite engine and GDI draw a loaded DIB, onto `hdc`.
void DrawEveryWay(HDC hdc, HDIB hdib, BYTE options) {
    DWORD rop = kRops[options % std::size(kRops)];
    DrawDIB(hdc, hdib, -3, 2, rop);
    int sign = options & 0x10 ? -1 : 1;
    StretchDIB(hdc, hdib, 30, 1, sign * 17, 9, rop);
    auto* lpbi = static_cast<LPBITMAPINFOHEADER>(GlobalLock(hdib));
    FUZZ_CHECK(lpbi != nullptr);
    // The block holds the header, LOWORD(biClrUsed) colours and biSizeImage bytes of bits.
    DWORD table = 4u * LOWORD(lpbi->biClrUsed);
    FUZZ_CHECK(GlobalSize(hdib) >= 40 + table + static_cast<uint64_t>(lpbi->biSizeImage));
    const BYTE* bits = reinterpret_cast<const BYTE*>(lpbi) + 40 + table;
    auto* info = reinterpret_cast<const BITMAPINFO*>(lpbi);
    auto cx = static_cast<short>(LOWORD(lpbi->biWidth)),
         cy = static_cast<short>(LOWORD(lpbi->biHeight));
    StretchDIBits(hdc, 2, 3, cx / 2 + 1, sign * (cy + 3), 1, -1, cx, cy, bits, info, DIB_RGB_COLORS,
                  rop);
    // A band of rows from the start of the bits, as many as the block holds at most.
    int64_t stride = ((static_cast<int64_t>(lpbi->biBitCount) * lpbi->biWidth + 31) / 32) * 4;
    if (stride > 0) {
        UINT rows = static_cast<UINT>(std::min<DWORD>(lpbi->biSizeImage / stride, 32767));
        UINT start = options >> 5;
        SetDIBitsToDevice(hdc, 0, 0, cx, cy, 0, 0, start, rows, bits, info, DIB_RGB_COLORS);
        SetDIBitsToDevice(hdc, 1, 1, cx, cy, 0, 0, start, rows, bits, info, DIB_PAL_COLORS);
    }
    GlobalUnlock(hdib);
}

void FuzzDib(const uint8_t* data, std::size_t size) {
    w16fuzz::FuzzInput input(data, size);
    BYTE options = input.Byte();
    std::string bytes = input.Rest();

    w16fuzz::KeptPlatform& platform = w16fuzz::Kept();
    ResourceEntry entries[] = {
        {{0, "DIB"}, {1, nullptr}, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()}};
    ModuleImage image{"FUZZDIB", "", 0, 0, 0x030A, entries, {}};
    HINSTANCE instance = TheKernel().modules().Load(image);
    FUZZ_CHECK(instance != 0);
    std::vector<HDIB> loaded = {LoadDIB(instance, MAKEINTRESOURCE(1))};
    if (options & 0x08) {
        std::string path = platform.windir().File("fuzz.bmp");
        std::ofstream(path, std::ios::binary) << bytes;
        loaded.push_back(LoadDIBFile(path.c_str()));
    }
    HDC hdc = CreateCompatibleDC(0);
    for (bool mono : {false, true}) {
        HDC screen = GetDC(0);
        HBITMAP bitmap =
            mono ? CreateBitmap(41, 23, 1, 1, nullptr) : CreateCompatibleBitmap(screen, 41, 23);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(hdc, bitmap);
        for (HDIB hdib : loaded) {
            if (hdib)
                DrawEveryWay(hdc, hdib, options);
        }
        DeleteObject(SelectObject(hdc, old));
    }
    DeleteDC(hdc);
    for (HDIB hdib : loaded) {
        if (hdib) {
            HDIB copy = DuplicateDIB(hdib);
            FUZZ_CHECK(copy != 0 && GetDIBSize(copy) == GetDIBSize(hdib));
            DeleteDIB(copy);
        }
        DeleteDIB(hdib);
    }
    TheKernel().modules().Unload(instance);
    FUZZ_CHECK(platform.NothingNewAlive());
}

}  // namespace

GRALLIX_FUZZ_TARGET(dib, FuzzDib)
