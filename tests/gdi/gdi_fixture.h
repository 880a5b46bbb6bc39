// A fresh platform for each GDI test, with a screen context and helpers that make memory
// contexts holding bitmaps of given pixels and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "display/screen.h"
#include "gdi/window_dc.h"
#include "kernel/kernel_state.h"
#include "support/test_system.h"
#include "windows.h"

namespace w16test {

class GdiTest : public ::testing::Test {
  protected:
    GdiTest() : screen_(w16::gdi::CreateWindowDC(POINT{0, 0}, {RECT{0, 0, 640, 480}})) {}

    ~GdiTest() override {
        for (auto& [dc, old] : memory_) {
            DeleteObject(SelectObject(dc, old));
            DeleteDC(dc);
        }
        w16::gdi::DestroyWindowDC(screen_);
    }

    // A memory context holding a new bitmap of the given pixels (0x00RRGGBB, row after
    // row; for a monochrome bitmap any non-zero pixel is a 1 bit).
    HDC Memory(int width, int height, bool mono, const std::vector<uint32_t>& pixels = {}) {
        HDC dc = CreateCompatibleDC(screen_);
        HBITMAP bitmap = mono ? CreateBitmap(width, height, 1, 1, nullptr)
                              : CreateCompatibleBitmap(screen_, width, height);
        memory_.push_back({dc, static_cast<HBITMAP>(SelectObject(dc, bitmap))});
        SetPixels(dc, width, height, pixels);
        return dc;
    }

    static void SetPixels(HDC dc, int width, int height, const std::vector<uint32_t>& pixels) {
        for (std::size_t i = 0; i < pixels.size() && i < std::size_t(width) * height; ++i) {
            uint32_t p = pixels[i];
            SetPixel(dc, int(i % width), int(i / width), RGB(p >> 16, p >> 8, p));
        }
    }

    // The pixels of a context (0x00RRGGBB), row after row.
    static std::vector<uint32_t> Pixels(HDC dc, int width, int height) {
        std::vector<uint32_t> out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                out.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
            }
        }
        return out;
    }

    TestSystem system_;
    HDC screen_;
    std::vector<std::pair<HDC, HBITMAP>> memory_;
};

}  // namespace w16test
