// artgen: writes the animal's frame bitmaps and icon, and optionally a contact sheet.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/artgen/sheet.h"

namespace {

// Returns the exit status 2, so a bad command line can end main with one return; failed writes
// give 1 instead.
int Usage() {
    std::fprintf(stderr,
                 "usage: artgen [--out DIR] [--sheet FILE.png] [--background RRGGBB]\n"
                 "  --out DIR          write the 28 frame bitmaps and grallix.ico into DIR\n"
                 "  --sheet FILE.png   write a contact sheet of all fourteen frames\n"
                 "  --background HEX   the sheet's background colour (default 808080)\n");
    return 2;
}

// Leaves colour untouched when it returns false, so the caller's default survives a rejected text.
bool ParseColour(const std::string& text, artgen::Rgb& colour) {
    if (text.size() != 6)
        return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 16);
    // strtoul stops at the first character that is no hex digit: "12G456" leaves end on the G and
    // is refused.
    if (*end != '\0')
        return false;
    // Each cast keeps the low eight bits: FF8000 gives 0xFF, 0x80 and 0x00.
    colour = {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, sheet;
    artgen::Rgb background{0x80, 0x80, 0x80};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, so a last argument standing alone is an error; a repeated
        // option keeps its last value.
        if (i + 1 >= argc)
            return Usage();
        std::string value = argv[++i];
        if (arg == "--out") {
            outDir = value;
        } else if (arg == "--sheet") {
            sheet = value;
        } else if (arg == "--background") {
            if (!ParseColour(value, background))
                return Usage();
        } else {
            return Usage();
        }
    }
    // An empty string means the output was not asked for; --background alone therefore ends here.
    if (outDir.empty() && sheet.empty())
        return Usage();

    artgen::Frames frames = artgen::MakeFrames();
    std::string error;
    // The art files are built only when a directory was given, and a failure here ends the run
    // before the sheet is tried.
    if (!outDir.empty() && !artgen::WriteArtFiles(outDir, artgen::MakeArtFiles(frames), error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    if (!sheet.empty() && !artgen::WriteSheet(sheet, frames, background, error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
