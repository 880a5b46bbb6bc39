// Writing string blocks and dialog templates, and splitting icon files.
//
// The 16-bit layouts, little-endian. RT_STRING: string `id` lives in block id / 16 + 1,
// slot id % 16, each slot a length byte and that many characters (no zero; an empty slot
// is one 0 byte). RT_DIALOG: as user/dialog_template.cpp reads it, each control's style
// with WS_CHILD | WS_VISIBLE and no creation bytes. RT_GROUP_ICON: WORDs 0, 1 and the
// count, then per image width, height, colour count, reserved (bytes), planes, bit count
// (WORDs), image size (DWORD) and its RT_ICON id (WORD); RT_ICON images are numbered from
// 1 through the script and hold the .ico file's image bytes.
#include "tools/rc/layout.h"

#include <cctype>

namespace w16rc {
namespace {

// Turns parsed strings, dialogs and icon files into the byte layouts of 16-bit resources.
// StringBlock and DialogTemplate append field by field to a little-endian byte buffer and hand it
// over at the end. SplitIcon first reads such a layout: it checks the icon directory, copies out
// each image, then writes a group directory that refers to the images by id. Limits that come from
// one-byte lengths and counts are left to the caller.
class Writer {
  public:
    void Byte(std::uint8_t b) { bytes_.push_back(b); }
    void Word(std::uint16_t w) {
        Byte(static_cast<std::uint8_t>(w));
        Byte(static_cast<std::uint8_t>(w >> 8));
    }
    void Dword(std::uint32_t d) {
        Word(static_cast<std::uint16_t>(d));
        Word(static_cast<std::uint16_t>(d >> 16));
    }
    void Text(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        Byte(0);
    }
    // A field that is no ordinal and has an empty name comes out as a single zero byte.
    void Field(const NameOrOrdinal& field) {
        if (field.ordinal) {
            Byte(0xFF);
            Word(field.id);
        } else {
            Text(field.name);
        }
    }
    Bytes Take() { return std::move(bytes_); }

  private:
    Bytes bytes_;
};

// Needs at + 1 inside b, since nothing is checked here; bytes 0x34 0x12 give 0x1234.
std::uint16_t ReadWord(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t ReadDword(const Bytes& b, std::size_t at) {
    return ReadWord(b, at) | static_cast<std::uint32_t>(ReadWord(b, at + 2)) << 16;
}

constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;

}  // namespace

std::uint8_t PredefinedClass(const std::string& name) {
    static const char* const kClasses[] = {"BUTTON",  "EDIT",      "STATIC",
                                           "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The table's order fixes the codes: STATIC is at index 2 and gives 0x82. No entry can give 0,
    // so 0 is free to mean no match.
    for (std::uint8_t i = 0; i < std::size(kClasses); ++i) {
        if (upper == kClasses[i])
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return 0;
}

Bytes StringBlock(const std::array<std::string, 16>& strings) {
    Writer out;
    for (const std::string& s : strings) {
        // The length has to fit one byte, or the cast would cut it; StringTable in the script
        // parser stops at 255. An empty string is a lone zero byte.
        out.Byte(static_cast<std::uint8_t>(s.size()));
        for (char c : s) out.Byte(static_cast<std::uint8_t>(c));
    }
    return out.Take();
}

Bytes DialogTemplate(const Dialog& dialog) {
    Writer out;
    out.Dword(dialog.style);
    out.Byte(static_cast<std::uint8_t>(dialog.items.size()));
    for (std::int16_t v : {dialog.x, dialog.y, dialog.cx, dialog.cy})
        out.Word(static_cast<std::uint16_t>(v));
    out.Field(dialog.menu);
    out.Text(dialog.className);
    out.Text(dialog.caption);
    // DialogStatement sets DS_SETFONT in the style whenever it sets font, which tells a reader of
    // the template that these two fields follow.
    if (dialog.font) {
        out.Word(dialog.pointSize);
        out.Text(dialog.face);
    }
    for (const DialogItem& item : dialog.items) {
        for (std::int16_t v : {item.x, item.y, item.cx, item.cy})
            out.Word(static_cast<std::uint16_t>(v));
        out.Word(item.id);
        out.Dword(item.style);
        if (item.classCode) {
            out.Byte(item.classCode);
        } else {
            out.Text(item.className);
        }
        out.Field(item.text);
        out.Byte(0);  // no creation data
    }
    return out.Take();
}

bool SplitIcon(const Bytes& file, std::uint16_t firstId, IconResources& out, std::string& reason) {
    if (file.size() < kIconDirSize || ReadWord(file, 0) != 0 || ReadWord(file, 2) != 1) {
        reason = "not an icon file";
        return false;
    }
    std::uint16_t count = ReadWord(file, 4);
    // Two images need 6 + 2 * 16 = 38 bytes, so the entry reads below stay inside the file.
    if (count == 0 || file.size() < kIconDirSize + count * kIconEntrySize) {
        reason = "icon file has no images or a short directory";
        return false;
    }
    if (firstId + count - 1 > 0xFFFF) {
        reason = "too many icon images";
        return false;
    }
    Writer group;
    group.Word(0);
    group.Word(1);
    group.Word(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::size_t entry = kIconDirSize + i * kIconEntrySize;
        std::uint32_t size = ReadDword(file, entry + 8);
        std::uint32_t offset = ReadDword(file, entry + 12);
        // Comparing offset first keeps the subtraction from wrapping, and no sum of the two 32-bit
        // values is formed that could overflow.
        if (size == 0 || offset > file.size() || size > file.size() - offset) {
            reason = "icon image " + std::to_string(i) + " lies outside the file";
            return false;
        }
        Bytes image(file.begin() + offset, file.begin() + offset + size);
        std::uint16_t planes = ReadWord(file, entry + 4);
        std::uint16_t bitCount = ReadWord(file, entry + 6);
        // Older icon files leave these 0; the image's own header has them.
        if (planes == 0 && image.size() >= kInfoHeaderSize)
            planes = ReadWord(image, 12);
        if (bitCount == 0 && image.size() >= kInfoHeaderSize)
            bitCount = ReadWord(image, 14);
        for (std::size_t k = 0; k < 4; ++k) group.Byte(file[entry + k]);
        group.Word(planes);
        group.Word(bitCount);
        group.Dword(size);
        // The 4-byte file offset of the entry becomes a 2-byte id, so a group entry takes 14 bytes
        // instead of 16.
        group.Word(static_cast<std::uint16_t>(firstId + i));
        out.images.push_back(std::move(image));
    }
    out.group = group.Take();
    return true;
}

}  // namespace w16rc
