// Reading dialog templates in the 16-bit binary layout and laying them out in pixels, by
// the dialog base units of their font.
//
// Header: style (DWORD), item count (BYTE), x, y, cx, cy (WORDs, dialog units), menu,
// class and caption (each a zero-terminated string; the menu may be 0xFF and a WORD id),
// and with DS_SETFONT the point size (WORD) and face. Each item: x, y, cx, cy, id
// (WORDs), style (DWORD), class (a BYTE 0x80.. for the predefined classes, or a string),
// text (a string, or 0xFF and a WORD resource id), and a count of creation bytes that
// follow. Every read is bounded by the resource's size.
#include <algorithm>
#include <optional>

#include "gdi/gdi.h"
#include "user/dialog.h"
#include "user/nonclient.h"
#include "windows.h"

namespace w16::user {
namespace {

class Reader {
  public:
    explicit Reader(std::span<const BYTE> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }

    BYTE Byte() {
        if (at_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[at_++];
    }
    WORD Word() {
        BYTE lo = Byte();
        return static_cast<WORD>(lo | Byte() << 8);
    }
    DWORD Dword() {
        WORD lo = Word();
        return lo | static_cast<DWORD>(Word()) << 16;
    }
    std::string Text() {
        std::string text;
        while (ok_) {
            BYTE c = Byte();
            if (!ok_ || c == 0)
                break;
            text += static_cast<char>(c);
        }
        return text;
    }
    // A string, or 0xFF and an id.
    std::optional<WORD> TextOrId(std::string& text) {
        if (at_ < bytes_.size() && bytes_[at_] == 0xFF) {
            ++at_;
            return Word();
        }
        text = Text();
        return std::nullopt;
    }
    void Skip(std::size_t n) {
        if (n > bytes_.size() - std::min(at_, bytes_.size()))
            ok_ = false;
        at_ = std::min(bytes_.size(), at_ + n);
    }

  private:
    std::span<const BYTE> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

const char* PredefinedClassName(BYTE code) {
    static const char* const kNames[] = {"BUTTON",  "EDIT",      "STATIC",
                                         "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    return code >= 0x80 && code < 0x80 + std::size(kNames) ? kNames[code - 0x80] : nullptr;
}

int16_t Scale(int units, int base, int divisor) {
    return static_cast<int16_t>(units * base / divisor);
}

// Windows 3.1 drew dialog text in the bold weight of the template's face.
HFONT TemplateFont(WORD points, const std::string& face) {
    int height = -static_cast<int>((points * 96L + 36) / 72);
    return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, DEFAULT_PITCH,
                      face.c_str());
}

}  // namespace

SIZE BaseUnitsOf(HFONT font) {
    HDC hdc = GetDC(0);
    if (!hdc)
        return SIZE{8, 16};
    HGDIOBJ old = SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int width = LOWORD(GetTextExtent(hdc, kLetters, 52));
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    return SIZE{static_cast<int16_t>(std::max(1, (width / 26 + 1) / 2)),
                static_cast<int16_t>(std::max<int>(1, tm.tmHeight))};
}

bool LayoutFromTemplate(std::span<const BYTE> bytes, HWND owner, DialogLayout& layout) {
    Reader in(bytes);
    layout.style = in.Dword();
    int count = in.Byte();
    int16_t x = static_cast<int16_t>(in.Word()), y = static_cast<int16_t>(in.Word());
    int16_t cx = static_cast<int16_t>(in.Word()), cy = static_cast<int16_t>(in.Word());
    // Dialogs with menus are not offered.
    std::string menu;
    bool hasMenu = in.TextOrId(menu).has_value() || !menu.empty();
    layout.className = in.Text();
    layout.caption = in.Text();
    WORD points = 0;
    std::string face;
    if (layout.style & DS_SETFONT) {
        points = in.Word();
        face = in.Text();
    }
    for (int i = 0; i < count && in.ok(); ++i) {
        ItemLayout item;
        int16_t v[4];
        for (int16_t& value : v) value = static_cast<int16_t>(in.Word());
        item.rect =
            RECT{v[0], v[1], static_cast<int16_t>(v[0] + v[2]), static_cast<int16_t>(v[1] + v[3])};
        item.id = in.Word();
        item.style = in.Dword();
        BYTE first = in.Byte();
        if (first & 0x80) {
            const char* name = PredefinedClassName(first);
            if (!name)
                return false;
            item.className = name;
        } else if (first) {
            item.className.assign(1, static_cast<char>(first)).append(in.Text());
        }
        if (std::optional<WORD> id = in.TextOrId(item.text)) {
            item.textId = *id;
            item.textIsId = true;
        }
        in.Skip(in.Byte());
        layout.items.push_back(std::move(item));
    }
    if (!in.ok() || layout.items.size() != static_cast<std::size_t>(count) || hasMenu)
        return false;

    if (layout.style & DS_SETFONT) {
        layout.font = TemplateFont(points, face);
        layout.ownFont = layout.font != 0;
    }
    SIZE base = BaseUnitsOf(layout.font);
    for (ItemLayout& item : layout.items) {
        item.rect = RECT{Scale(item.rect.left, base.cx, 4), Scale(item.rect.top, base.cy, 8),
                         Scale(item.rect.right, base.cx, 4), Scale(item.rect.bottom, base.cy, 8)};
    }
    // The position is in the owner's client coordinates unless DS_ABSALIGN says screen.
    POINT origin{0, 0};
    if (owner && !(layout.style & DS_ABSALIGN))
        ClientToScreen(owner, &origin);
    int left = origin.x + Scale(x, base.cx, 4), top = origin.y + Scale(y, base.cy, 8);
    layout.client = RECT{static_cast<int16_t>(left), static_cast<int16_t>(top),
                         static_cast<int16_t>(left + Scale(cx, base.cx, 4)),
                         static_cast<int16_t>(top + Scale(cy, base.cy, 8))};
    return true;
}

}  // namespace w16::user
