// A platform on the headless driver with an input script and a module holding one dialog
// template, built here in the layout the resource compiler emits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "kernel/kernel_state.h"
#include "kernel/module.h"
#include "kernel/module_image.h"
#include "support/test_system.h"
#include "windows.h"

namespace w16test {

struct ItemSpec {
    // Position and size in dialog units; the dialog manager turns them into pixels with the font's
    // base units.
    int16_t x, y, cx, cy;
    WORD id;
    DWORD style;  // WS_CHILD | WS_VISIBLE are added
    // One of the upper-case names in kClasses is stored as a code byte. Other spellings are
    // written out as text, which also allows a class that does not exist.
    std::string className;
    std::string text;
};

// The default style has no WS_VISIBLE, and its DS_SETFONT makes TemplateBytes write the point size
// and face. A test that changes nothing but the items still gets a complete dialog.
struct DialogLayout {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    int16_t x = 20, y = 20, cx = 160, cy = 80;
    std::string caption = "Test";
    WORD points = 8;
    std::string face = "MS Sans Serif";
    std::vector<ItemSpec> items;
};

// The template bytes: header, optional font, items with predefined class codes.
inline std::vector<BYTE> TemplateBytes(const DialogLayout& d) {
    std::vector<BYTE> out;
    // Words are stored low byte first and double words low word first, so the style 0x80C00040
    // becomes 40 00 C0 80.
    auto word = [&](WORD w) {
        out.push_back(static_cast<BYTE>(w));
        out.push_back(static_cast<BYTE>(w >> 8));
    };
    auto dword = [&](DWORD v) {
        word(static_cast<WORD>(v));
        word(static_cast<WORD>(v >> 16));
    };
    // The closing zero is written for an empty text too, so text("") adds exactly one byte.
    auto text = [&](const std::string& s) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    };
    dword(d.style);
    // The count is a single byte, so a layout can hold at most 255 items.
    out.push_back(static_cast<BYTE>(d.items.size()));
    for (int16_t v : {d.x, d.y, d.cx, d.cy}) word(static_cast<WORD>(v));
    text("");  // menu
    text("");  // class
    text(d.caption);
    // The font fields exist only with this style bit. Without it the items follow the caption
    // directly, and extra bytes here would shift them.
    if (d.style & DS_SETFONT) {
        word(d.points);
        text(d.face);
    }
    static const char* const kClasses[] = {"BUTTON", "EDIT", "STATIC"};
    for (const ItemSpec& item : d.items) {
        for (int16_t v : {item.x, item.y, item.cx, item.cy}) word(static_cast<WORD>(v));
        word(item.id);
        dword(item.style | WS_CHILD | WS_VISIBLE);
        BYTE code = 0;
        // The code is 0x80 plus the position in kClasses, giving 0x80, 0x81 and 0x82, so the order
        // of that array is part of the format.
        for (BYTE i = 0; i < 3; ++i) {
            if (item.className == kClasses[i])
                code = static_cast<BYTE>(0x80 + i);
        }
        // Zero means that no predefined class matched, and the name itself is written.
        if (code) {
            out.push_back(code);
        } else {
            text(item.className);
        }
        text(item.text);
        // The length of the item's creation data: none.
        out.push_back(0);
    }
    return out;
}

constexpr WORD kDialogId = 300;

// Owns a running system and the one module it serves. The order of the members matters: they are
// destroyed from last to first, so the system goes before the image, the entry and the bytes, and
// the temporary folder goes last.
class DialogRig {
  public:
    explicit DialogRig(const DialogLayout& layout, std::string script = "",
                       SIZE screen = {640, 480})
        : DialogRig(TemplateBytes(layout), std::move(script), screen) {}

    // A module holding exactly these bytes as the dialog template.
    DialogRig(std::vector<BYTE> bytes, std::string script, SIZE screen = {640, 480})
        : bytes_(std::move(bytes)) {
        // The settings are completed before the system is built from them. The trace file lies in
        // the rig's own folder, so Trace() sees this rig's run alone.
        settings_ = TestSettings(dir_.path());
        settings_.screen = screen;
        settings_.input = std::move(script);
        settings_.trace = dir_.File("trace.txt");
        system_ = std::make_unique<w16::System>(settings_, w16::display::CreateDriver);
        EXPECT_TRUE(system_->display().ok()) << system_->display().error();
        // Type 5 is a dialog. The entry is given the address of the bytes held in bytes_, so that
        // vector must not change from here on.
        entries_[0] = {{5, nullptr}, {kDialogId, nullptr}, bytes_.data(), bytes_.size()};
        image_.name = "DLGTEST";
        image_.resources = entries_;
        instance_ = w16::kernel::TheKernel().modules().Load(image_);
    }

    HINSTANCE instance() const { return instance_; }
    w16::System& system() { return *system_; }
    const TempDir& dir() const { return dir_; }
    // Reads the whole trace file in pieces of 4096 bytes, or returns "" when it cannot be opened.
    // It opens the file afresh on each call, so it can be used while the rig is alive.
    std::string Trace() const {
        std::FILE* f = std::fopen(settings_.trace.c_str(), "rb");
        if (!f)
            return "";
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
        return text;
    }
    // Runs the dialog modally and returns when it has ended, with the value given to EndDialog, or
    // -1 when it could not be created.
    int Run(DLGPROC proc, HWND owner = 0, LPARAM init = 0) {
        return DialogBoxParam(instance_, MAKEINTRESOURCE(kDialogId), owner, proc, init);
    }

  private:
    TempDir dir_;
    w16::Settings settings_;
    std::vector<BYTE> bytes_;
    w16::kernel::ResourceEntry entries_[1];
    w16::kernel::ModuleImage image_;
    std::unique_ptr<w16::System> system_;
    HINSTANCE instance_ = 0;
};

}  // namespace w16test
