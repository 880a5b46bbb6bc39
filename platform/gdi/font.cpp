// Font objects: CreateFont, CreateFontIndirect, the stock fonts, GetTextMetrics and
// GetTextFace.
#include "gdi/font.h"

#include <cstdio>
#include <cstring>

#include "gdi/font_engine.h"
#include "gdi/object.h"
#include "kernel/services.h"
#include "kernel/text_copy.h"

namespace w16::gdi {
namespace {

// A font handle's record.
struct TextFont final : FontObject {
    LOGFONT logfont{};
    std::shared_ptr<Font> font;          // realized at the first use
    std::shared_ptr<FontEngine> engine;  // held by the stock system font's record only

    int GetObjectData(int cbBuffer, void* buffer) const override {
        if (!buffer)
            return static_cast<int>(sizeof logfont);
        int n = std::min<int>(std::max(cbBuffer, 0), sizeof logfont);
        std::memcpy(buffer, &logfont, n);
        return n;
    }

    std::string Describe() const override {
        char line[80];
        std::snprintf(line, sizeof line, "\"%.*s\" height %d", LF_FACESIZE, logfont.lfFaceName,
                      logfont.lfHeight);
        return line;
    }
};

// The logical fonts of the stock font handles, as Windows 3.1 had them on a VGA screen.
struct StockFont {
    int index;
    int16_t height;  // cell height in pixels
    int16_t weight;
    BYTE charSet;
    BYTE pitchAndFamily;
    const char* face;
};

constexpr StockFont kStockFonts[] = {
    {SYSTEM_FONT, 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"},
    {DEVICE_DEFAULT_FONT, 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"},
    {ANSI_VAR_FONT, 13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"},
    {ANSI_FIXED_FONT, 13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"},
    {OEM_FIXED_FONT, 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal"},
    {SYSTEM_FIXED_FONT, 15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys"},
};

LOGFONT LogFontOf(const StockFont& stock) {
    LOGFONT lf{};
    lf.lfHeight = stock.height;
    lf.lfWeight = stock.weight;
    lf.lfCharSet = stock.charSet;
    lf.lfPitchAndFamily = stock.pitchAndFamily;
    std::strncpy(lf.lfFaceName, stock.face, LF_FACESIZE - 1);
    return lf;
}

std::unique_ptr<TextFont> RecordFor(const LOGFONT& logfont) {
    auto record = std::make_unique<TextFont>();
    record->logfont = logfont;
    return record;
}

// A font handle's record; GDI makes the stock fonts with theirs.
TextFont* RecordOf(HFONT hfont) {
    return hfont ? dynamic_cast<TextFont*>(FindFontObject(hfont)) : nullptr;
}

// The font a record stands for, realized at its first use by the task's engine.
std::shared_ptr<Font> Realized(TextFont& record) {
    if (!record.font) {
        TextFont* system = RecordOf(StockObject(SYSTEM_FONT));
        if (system && system->engine)
            record.font = system->engine->Realize(record.logfont);
    }
    return record.font;
}

}  // namespace

std::unique_ptr<FontObject> StockFontRecord(int index) {
    for (const StockFont& stock : kStockFonts) {
        if (stock.index != index)
            continue;
        auto record = RecordFor(LogFontOf(stock));
        if (index == SYSTEM_FONT)
            record->engine = std::make_shared<FontEngine>();
        return record;
    }
    return nullptr;
}

std::shared_ptr<Font> SelectedFont(const DeviceContext& dc) {
    for (HFONT hfont : {dc.state.font, StockObject(SYSTEM_FONT)}) {
        TextFont* record = RecordOf(hfont);
        if (std::shared_ptr<Font> font = record ? Realized(*record) : nullptr)
            return font;
    }
    // Only a GDI without its stock objects gets here; text still shows.
    return std::shared_ptr<Font>(Font::Boxes(16, FontStyle{}));
}

}  // namespace w16::gdi

using namespace w16::gdi;

HFONT WINAPI CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight,
                        BYTE fbItalic, BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet,
                        BYTE fbOutputPrecision, BYTE fbClipPrecision, BYTE fbQuality,
                        BYTE fbPitchAndFamily, LPCSTR lpszFace) {
    LOGFONT lf{};
    // The 16-bit system took these as 16-bit ints.
    lf.lfHeight = static_cast<int16_t>(nHeight);
    lf.lfWidth = static_cast<int16_t>(nWidth);
    lf.lfEscapement = static_cast<int16_t>(nEscapement);
    lf.lfOrientation = static_cast<int16_t>(nOrientation);
    lf.lfWeight = static_cast<int16_t>(fnWeight);
    lf.lfItalic = fbItalic;
    lf.lfUnderline = fbUnderline;
    lf.lfStrikeOut = fbStrikeOut;
    lf.lfCharSet = fbCharSet;
    lf.lfOutPrecision = fbOutputPrecision;
    lf.lfClipPrecision = fbClipPrecision;
    lf.lfQuality = fbQuality;
    lf.lfPitchAndFamily = fbPitchAndFamily;
    if (lpszFace)
        std::strncpy(lf.lfFaceName, lpszFace, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// The width, escapement and orientation of a logical font are kept but not applied: fonts
// are drawn at their own width and horizontally.
HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* lplf) {
    if (!lplf) {
        w16::kernel::ReportMisuse("CreateFontIndirect: no LOGFONT");
        return 0;
    }
    LOGFONT lf = *lplf;
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return CreateFontObject(RecordFor(lf));
}

// The metrics are the device font's: fonts are not scaled by the mapping mode.
BOOL WINAPI GetTextMetrics(HDC hdc, TEXTMETRIC FAR* lptm) {
    DeviceContext* dc = FindDc(hdc, "GetTextMetrics");
    if (!dc || !lptm)
        return FALSE;
    *lptm = SelectedFont(*dc)->metrics();
    return TRUE;
}

int WINAPI GetTextFace(HDC hdc, int cbBuffer, LPSTR lpszFace) {
    DeviceContext* dc = FindDc(hdc, "GetTextFace");
    if (!dc || cbBuffer <= 0)
        return 0;
    return static_cast<int>(w16::kernel::CopyCut(SelectedFont(*dc)->faceName(), lpszFace,
                                                 static_cast<std::size_t>(cbBuffer)));
}
