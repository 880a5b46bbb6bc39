// The binary layouts of the 16-bit resources: string blocks, dialog templates and icons.
//
// All values are little-endian. A string block is 16 strings, each a length byte and that
// many characters. A dialog template is the 16-bit DLGTEMPLATE followed by its items (the
// exact layout is in platform/README.md, "Resources"). An icon file becomes one RT_ICON
// resource per image (the image bytes as the file holds them) and an RT_GROUP_ICON
// directory that names them by id.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rc/rc.h"

namespace w16rc {

// A name or an ordinal, as a template field holds it: empty, a string, or 0xFF and a word.
struct NameOrOrdinal {
    bool ordinal = false;
    std::uint16_t id = 0;
    std::string name;
};

struct DialogItem {
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    std::uint32_t style = 0;
    std::uint8_t classCode = 0;  // 0x80 BUTTON ... 0x85 COMBOBOX, or 0 for a class by name
    std::string className;
    NameOrOrdinal text;
};

struct Dialog {
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    std::string className;
    std::string caption;
    bool font = false;  // written when the style has DS_SETFONT
    std::uint16_t pointSize = 0;
    std::string face;
    std::vector<DialogItem> items;
};

// The byte of a predefined control class ("BUTTON" is 0x80, ...), or 0 for any other name.
std::uint8_t PredefinedClass(const std::string& name);

Bytes StringBlock(const std::array<std::string, 16>& strings);
Bytes DialogTemplate(const Dialog& dialog);

struct IconResources {
    std::vector<Bytes> images;  // RT_ICON data, ids firstId, firstId + 1, ...
    Bytes group;                // RT_GROUP_ICON data
};

// Splits an .ico file; false with a reason when the file is not a well-formed icon file.
bool SplitIcon(const Bytes& file, std::uint16_t firstId, IconResources& out, std::string& reason);

}  // namespace w16rc
