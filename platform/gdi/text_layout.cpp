// Line breaking, word wrap, tab expansion and mnemonic prefixes for DrawText and TextOut.
#include "gdi/text_layout.h"

#include <algorithm>

namespace w16::gdi {
namespace {

constexpr int kDefaultTabChars = 8;

// One character to place, after the prefixes are read.
struct Item {
    BYTE ch;
    bool mnemonic;
};

bool IsBlank(BYTE ch) {
    return ch == ' ' || ch == '\t';
}

// The characters of one paragraph, with "&x" read as an underlined x.
std::vector<Item> ReadItems(std::string_view text, bool prefixes) {
    std::vector<Item> items;
    items.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        BYTE ch = static_cast<BYTE>(text[i]);
        if (prefixes && ch == '&') {
            if (++i == text.size())
                break;
            BYTE next = static_cast<BYTE>(text[i]);
            items.push_back({next, next != '&'});
            continue;
        }
        items.push_back({ch, false});
    }
    return items;
}

// The paragraphs between line breaks (CR LF, LF or CR); a break at the very end starts no
// further line.
std::vector<std::string_view> SplitParagraphs(std::string_view text) {
    std::vector<std::string_view> paragraphs;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        paragraphs.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size() || paragraphs.empty())
        paragraphs.push_back(text.substr(start));
    return paragraphs;
}

class LineBuilder {
  public:
    LineBuilder(Font& font, UINT format, int width) : font_(font), width_(width) {
        expandTabs_ = (format & DT_EXPANDTABS) != 0;
        wrap_ = (format & DT_WORDBREAK) != 0 && !(format & DT_SINGLELINE);
        int chars = (format & DT_TABSTOP) ? HIBYTE(format) : kDefaultTabChars;
        tabWidth_ = std::max(1, chars * std::max<int>(1, font.metrics().tmAveCharWidth));
    }

    // Lays out one paragraph, adding its lines.
    void AddParagraph(const std::vector<Item>& items, std::vector<TextLine>& lines) {
        std::size_t i = 0;
        do {
            i = AddLine(items, i, lines);
        } while (i < items.size());
    }

  private:
    int AdvanceAt(const Item& item, int x) {
        if (item.ch == '\t' && expandTabs_)
            return (x / tabWidth_ + 1) * tabWidth_ - x;
        return font_.Advance(item.ch);
    }

    // Adds the line that starts at items[start]; the index where the next line starts.
    std::size_t AddLine(const std::vector<Item>& items, std::size_t start,
                        std::vector<TextLine>& lines) {
        TextLine line;
        int x = 0;
        // The latest place to wrap: where a run of blanks after a word begins.
        std::size_t breakItem = 0, breakChars = 0, breakMnemonics = 0;
        int breakX = 0;
        bool canBreak = false;
        std::size_t i = start;
        for (; i < items.size(); ++i) {
            const Item& item = items[i];
            bool blank = IsBlank(item.ch);
            int advance = AdvanceAt(item, x);
            if (wrap_ && !blank && canBreak && x + advance > width_) {
                line.chars.resize(breakChars);
                line.mnemonics.resize(breakMnemonics);
                line.width = breakX;
                lines.push_back(std::move(line));
                i = breakItem;
                while (i < items.size() && IsBlank(items[i].ch)) ++i;
                return i;
            }
            if (blank && i > start && !IsBlank(items[i - 1].ch)) {
                canBreak = true;
                breakItem = i;
                breakChars = line.chars.size();
                breakMnemonics = line.mnemonics.size();
                breakX = x;
            }
            // An expanded tab moves the pen but draws nothing.
            if (!(item.ch == '\t' && expandTabs_))
                line.chars.push_back({item.ch, x});
            if (item.mnemonic)
                line.mnemonics.push_back({x, x + advance});
            x += advance;
        }
        line.width = x;
        lines.push_back(std::move(line));
        return i;
    }

    Font& font_;
    int width_;
    bool expandTabs_;
    bool wrap_;
    int tabWidth_;
};

}  // namespace

UINT EffectiveFormat(UINT format) {
    return (format & DT_TABSTOP) ? (format & 0x00FF) : format;
}

std::vector<TextLine> LayoutText(Font& font, std::string_view text, UINT format, int width) {
    UINT flags = EffectiveFormat(format);
    LineBuilder builder(font, format, width);
    std::vector<TextLine> lines;
    bool prefixes = !(flags & DT_NOPREFIX);
    if (flags & DT_SINGLELINE) {
        builder.AddParagraph(ReadItems(text, prefixes), lines);
        return lines;
    }
    for (std::string_view paragraph : SplitParagraphs(text)) {
        builder.AddParagraph(ReadItems(paragraph, prefixes), lines);
    }
    return lines;
}

TextLine LayoutPlainLine(Font& font, std::string_view text) {
    std::vector<TextLine> lines = LayoutText(font, text, DT_SINGLELINE | DT_NOPREFIX, 0);
    return lines.empty() ? TextLine{} : std::move(lines.front());
}

}  // namespace w16::gdi
