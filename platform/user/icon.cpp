// Icons and cursors: LoadIcon, LoadCursor, DestroyIcon, DrawIcon, the program's icons from
// its resources and the system's drawn here.
#include "user/icon.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "gdi/gdi.h"
#include "kernel/services.h"
#include "kernel/resource.h"
#include "user/user.h"
#include "user/user_state.h"

namespace w16::user {
namespace {

constexpr int kSize = 32;   // the system's icons and cursors
constexpr int kClear = -1;  // a pixel where the screen shows through
constexpr std::size_t kInfoSize = 40;
constexpr WORD kIconType = 3;
constexpr WORD kGroupIconType = 14;

// The 16 colours of the VGA, by index, as red, green, blue.
constexpr BYTE kVga[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};
enum Colour {
    kBlack = 0,
    kDarkBlue = 4,
    kGrey = 7,
    kDarkGrey = 8,
    kRed = 9,
    kYellow = 11,
    kBlue = 12,
    kWhite = 15
};

// A picture being drawn: a colour index or kClear per pixel, top row first.
using Canvas = std::array<std::array<int, kSize>, kSize>;

Canvas Blank() {
    Canvas canvas;
    for (auto& row : canvas) row.fill(kClear);
    return canvas;
}

// Paints every pixel whose centre, measured from the middle of the canvas, passes the test.
void Fill(Canvas& canvas, int colour, const std::function<bool(double, double)>& inside) {
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (inside(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0))
                canvas[y][x] = colour;
        }
    }
}

// Paints a picture in characters at (x, y): each character names a colour, blank is left.
void Art(Canvas& canvas, int x, int y, std::initializer_list<const char*> rows) {
    static const std::map<char, int> kKeys = {{'X', kBlack}, {'o', kWhite}, {'b', kBlue},
                                              {'k', kBlack}, {'w', kWhite}, {'r', kRed}};
    for (const char* row : rows) {
        for (int i = 0; row[i]; ++i) {
            auto key = kKeys.find(row[i]);
            if (key != kKeys.end() && y >= 0 && y < kSize && x + i < kSize)
                canvas[y][x + i] = key->second;
        }
        ++y;
    }
}

// A stop sign: a red octagon, rimmed in white and black, with STOP across it.
Canvas StopSign() {
    Canvas c = Blank();
    auto octagon = [](double a) {
        return [a](double x, double y) {
            return std::abs(x) <= a && std::abs(y) <= a && std::abs(x) + std::abs(y) <= a * 1.4142;
        };
    };
    Fill(c, kBlack, octagon(15.5));
    Fill(c, kWhite, octagon(14.5));
    Fill(c, kRed, octagon(13.2));
    Art(c, 9, 13,
        {"www www www www", "w    w  w w w w", "www  w  w w www", "  w  w  w w w  ",
         "www  w  www w  "});
    return c;
}

struct Point {
    double x, y;
};

// Whether (x, y) lies inside the triangle abc (clockwise on the screen) by at least
// d: the distance to each edge, positive inside.
bool InTriangle(double x, double y, Point a, Point b, Point c, double d) {
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
        double ex = q.x - p.x, ey = q.y - p.y;
        double distance = ((y - p.y) * ex - (x - p.x) * ey) / std::hypot(ex, ey);
        if (distance < d)
            return false;
    }
    return true;
}

// A yellow warning triangle with a black exclamation mark.
Canvas ExclamationTriangle() {
    Canvas c = Blank();
    auto triangle = [](double d) {
        return [d](double x, double y) {
            return InTriangle(x, y, {0, -15}, {15, 13.5}, {-15, 13.5}, d);
        };
    };
    Fill(c, kBlack, triangle(0));
    Fill(c, kYellow, triangle(1.3));
    Art(c, 14, 10,
        {"kkkk", "kkkk", "kkkk", " kk ", " kk ", " kk ", " kk ", " kk ", " kk ", " kk ", "    ",
         "    ", " kk ", " kk "});
    return c;
}

// A white speech balloon, outlined in black, with its tail to the lower left.
Canvas Balloon() {
    Canvas c = Blank();
    auto balloon = [](double grow) {
        return [grow](double x, double y) {
            double rx = 14.5 + grow, ry = 11 + grow;
            bool oval = (x * x) / (rx * rx) + ((y + 3) * (y + 3)) / (ry * ry) <= 1;
            return oval || InTriangle(x, y, {-10, 4}, {-3, 6}, {-12.5, 15}, -grow);
        };
    };
    Fill(c, kBlack, balloon(0));
    Fill(c, kWhite, balloon(-1.2));
    return c;
}

Canvas InformationBalloon() {
    Canvas c = Balloon();
    Art(c, 13, 6,
        {"  bb  ", "  bb  ", "      ", " bbb  ", "  bb  ", "  bb  ", "  bb  ", "  bb  ", "  bb  ",
         " bbbb "});
    return c;
}

Canvas QuestionBalloon() {
    Canvas c = Balloon();
    Art(c, 12, 5,
        {" bbbbb ", "bb   bb", "bb   bb", "     bb", "    bb ", "   bb  ", "   bb  ", "       ",
         "   bb  ", "   bb  "});
    return c;
}

// A blank application window: a black frame, a dark blue caption, a white client area.
Canvas ApplicationWindow() {
    Canvas c = Blank();
    Fill(c, kBlack,
         [](double x, double y) { return std::abs(x) <= 14.5 && y >= -12.5 && y <= 12.5; });
    Fill(c, kWhite,
         [](double x, double y) { return std::abs(x) <= 13.5 && y >= -11.5 && y <= 11.5; });
    Fill(c, kDarkBlue,
         [](double x, double y) { return std::abs(x) <= 13.5 && y >= -11.5 && y <= -7.5; });
    Fill(c, kBlack,
         [](double x, double y) { return std::abs(x) <= 13.5 && y > -7.5 && y <= -6.5; });
    Fill(c, kGrey,
         [](double x, double y) { return x >= -13.5 && x <= -10.5 && y >= -11.5 && y <= -7.5; });
    return c;
}

Canvas ArrowCursorPicture() {
    Canvas c = Blank();
    Art(c, 0, 0,
        {"X", "XX", "XoX", "XooX", "XoooX", "XooooX", "XoooooX", "XooooooX", "XoooooooX",
         "XooooooooX", "XoooooXXXXX", "XooXooX", "XoX XooX", "XX  XooX", "X    XooX", "     XooX",
         "      XooX", "      XooX", "       XX"});
    return c;
}

Canvas IBeamCursorPicture() {
    Canvas c = Blank();
    Art(c, 0, 0,
        {"XXX XXX", "   X   ", "   X   ", "   X   ", "   X   ", "   X   ", "   X   ", "   X   ",
         "   X   ", "   X   ", "   X   ", "   X   ", "   X   ", "   X   ", "   X   ", "XXX XXX"});
    return c;
}

// A BITMAPINFOHEADER in little-endian bytes.
void PutInfo(std::vector<BYTE>& out, int cx, int cy, WORD bitCount, DWORD colours) {
    out.assign(kInfoSize, 0);
    auto put = [&](std::size_t at, DWORD value, int size) {
        for (int i = 0; i < size; ++i) out[at + i] = static_cast<BYTE>(value >> (8 * i));
    };
    put(0, kInfoSize, 4);
    put(4, static_cast<DWORD>(cx), 4);
    put(8, static_cast<DWORD>(cy), 4);
    put(12, 1, 2);
    put(14, bitCount, 2);
    put(32, colours, 4);
}

// The two packed DIBs of a canvas: a 4-bit image (black where clear) and its mask.
IconPicture FromCanvas(const Canvas& canvas, POINT hotSpot) {
    IconPicture picture;
    picture.cx = picture.cy = kSize;
    picture.hotSpot = hotSpot;
    PutInfo(picture.colour, kSize, kSize, 4, 16);
    for (const auto& rgb : kVga)
        picture.colour.insert(picture.colour.end(), {rgb[2], rgb[1], rgb[0], 0});
    PutInfo(picture.mask, kSize, kSize, 1, 2);
    picture.mask.insert(picture.mask.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});
    for (int y = kSize - 1; y >= 0; --y) {  // rows bottom-up
        for (int x = 0; x < kSize; x += 2) {
            int left = std::max(canvas[y][x], 0), right = std::max(canvas[y][x + 1], 0);
            picture.colour.push_back(static_cast<BYTE>(left << 4 | right));
        }
        for (int x = 0; x < kSize; x += 8) {
            BYTE bits = 0;
            for (int k = 0; k < 8; ++k) bits |= (canvas[y][x + k] == kClear ? 0x80 : 0) >> k;
            picture.mask.push_back(bits);
        }
    }
    return picture;
}

DWORD ReadValue(std::span<const BYTE> bytes, std::size_t at, int size) {
    DWORD value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<DWORD>(bytes[at + i]) << (8 * i);
    return value;
}

// An RT_ICON image (header with twice the height, colours, XOR bits, AND bits) split
// into the two packed DIBs; false when the image is malformed or shorter than it claims.
bool FromIconImage(std::span<const BYTE> image, IconPicture& picture) {
    if (image.size() < kInfoSize)
        return false;
    DWORD headerSize = ReadValue(image, 0, 4);
    auto width = static_cast<int32_t>(ReadValue(image, 4, 4));
    auto height = static_cast<int32_t>(ReadValue(image, 8, 4)) / 2;
    WORD bitCount = static_cast<WORD>(ReadValue(image, 14, 2));
    DWORD colours = ReadValue(image, 32, 4);
    if (headerSize < kInfoSize || width <= 0 || width > 256 || height <= 0 || height > 256)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    if (colours > 256)
        return false;
    std::size_t xorStride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    std::size_t andStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    std::size_t bits = headerSize + 4 * colours;
    if (image.size() < bits + (xorStride + andStride) * height || headerSize > image.size())
        return false;

    picture.cx = width;
    picture.cy = height;
    PutInfo(picture.colour, width, height, bitCount, colours);
    picture.colour.insert(picture.colour.end(), image.begin() + headerSize,
                          image.begin() + bits + xorStride * height);
    PutInfo(picture.mask, width, height, 1, 2);
    picture.mask.insert(picture.mask.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});
    auto andBits = image.begin() + bits + xorStride * height;
    picture.mask.insert(picture.mask.end(), andBits, andBits + andStride * height);
    return true;
}

// The image of a group that suits the screen best: 32 x 32 with 16 colours if there is
// one, otherwise the first that can be read.
bool FromGroup(HINSTANCE instance, std::span<const BYTE> group, IconPicture& picture) {
    constexpr std::size_t kDirSize = 6, kEntrySize = 14;
    if (group.size() < kDirSize)
        return false;
    std::size_t count = ReadValue(group, 4, 2);
    if (group.size() < kDirSize + count * kEntrySize)
        return false;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t entry = kDirSize + i * kEntrySize;
        bool preferred = group[entry] == kSize && group[entry + 1] == kSize &&
                         ReadValue(group, entry + 6, 2) == 4;
        order.insert(preferred ? order.begin() : order.end(), entry);
    }
    for (std::size_t entry : order) {
        WORD id = static_cast<WORD>(ReadValue(group, entry + 12, 2));
        std::span<const BYTE> image =
            kernel::ResourceBytes(instance, MAKEINTRESOURCE(id), MAKEINTRESOURCE(kIconType));
        if (FromIconImage(image, picture))
            return true;
    }
    return false;
}

struct SystemPicture {
    LPCSTR id;
    Canvas (*draw)();
    POINT hotSpot;
};

HICON LoadSystem(std::span<const SystemPicture> pictures, LPCSTR id) {
    for (const SystemPicture& p : pictures) {
        if (p.id == id)
            return TheUser().icons().Add(FromCanvas(p.draw(), p.hotSpot));
    }
    return 0;
}

const SystemPicture kSystemIcons[] = {
    {IDI_HAND, StopSign, {16, 16}},
    {IDI_EXCLAMATION, ExclamationTriangle, {16, 16}},
    {IDI_ASTERISK, InformationBalloon, {16, 16}},
    {IDI_QUESTION, QuestionBalloon, {16, 16}},
    {IDI_APPLICATION, ApplicationWindow, {16, 16}},
};
const SystemPicture kSystemCursors[] = {
    {IDC_ARROW, ArrowCursorPicture, {0, 0}},
    {IDC_IBEAM, IBeamCursorPicture, {3, 8}},
};

}  // namespace

HICON IconTable::Add(IconPicture picture) {
    std::vector<BYTE> key = picture.colour;
    key.insert(key.end(), picture.mask.begin(), picture.mask.end());
    key.push_back(static_cast<BYTE>(picture.hotSpot.x));
    key.push_back(static_cast<BYTE>(picture.hotSpot.y));
    auto found = byContent_.find(key);
    if (found != byContent_.end())
        return found->second;
    HICON handle = pictures_.Add(std::make_unique<IconPicture>(std::move(picture)));
    if (handle)
        byContent_.emplace(std::move(key), handle);
    return handle;
}

const IconPicture* IconTable::Find(HICON icon) const {
    return pictures_.Find(icon);
}

const IconPicture* FindIcon(HICON icon) {
    return TheUser().icons().Find(icon);
}

}  // namespace w16::user

using namespace w16::user;

HICON WINAPI LoadIcon(HINSTANCE hinst, LPCSTR pszIcon) {
    if (!hinst)
        return LoadSystem(kSystemIcons, pszIcon);
    if (!w16::kernel::ModuleImageOf(hinst)) {
        w16::kernel::ReportInvalidHandle("LoadIcon", hinst);
        return 0;
    }
    IconPicture picture;
    std::span<const BYTE> group =
        w16::kernel::ResourceBytes(hinst, pszIcon, MAKEINTRESOURCE(kGroupIconType));
    if (!FromGroup(hinst, group, picture))
        return 0;
    picture.hotSpot = {static_cast<int16_t>(picture.cx / 2), static_cast<int16_t>(picture.cy / 2)};
    return TheUser().icons().Add(std::move(picture));
}

// Only the system's cursors: the program carries none of its own.
HCURSOR WINAPI LoadCursor(HINSTANCE hinst, LPCSTR pszCursor) {
    return hinst ? 0 : LoadSystem(kSystemCursors, pszCursor);
}

// Every icon is shared (see icon.h): a live one stays until teardown, and the call succeeds.
BOOL WINAPI DestroyIcon(HICON hicon) {
    if (FindIcon(hicon))
        return TRUE;
    w16::kernel::ReportInvalidHandle("DestroyIcon", hicon);
    return FALSE;
}

// The mask ANDed onto the screen, then the image XORed over it.
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON hicon) {
    const IconPicture* picture = FindIcon(hicon);
    if (!picture) {
        w16::kernel::ReportInvalidHandle("DrawIcon", hicon);
        return FALSE;
    }
    struct Pass {
        const std::vector<BYTE>& dib;
        DWORD rop;
    };
    for (const Pass& pass : {Pass{picture->mask, SRCAND}, Pass{picture->colour, SRCINVERT}}) {
        const BYTE* bytes = pass.dib.data();
        DWORD colours = bytes[32] | bytes[33] << 8;
        const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes);
        if (!StretchDIBits(hdc, x, y, picture->cx, picture->cy, 0, 0, picture->cx, picture->cy,
                           bytes + kInfoSize + 4 * colours, info, DIB_RGB_COLORS, pass.rop))
            return FALSE;
    }
    return TRUE;
}
