// Laying out DrawText's lines: word wrap, line breaks, blank lines, mnemonic prefixes and
// tab stops, measured with the 8-point MS Sans Serif strike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gdi/font_engine.h"
#include "gdi/text_layout.h"

namespace {

using w16::gdi::LayoutText;
using w16::gdi::TextLine;

// Lays out short strings with one realised font and checks the lines that come back: their
// characters, positions, widths and underline spans. The fixture realises the font, and Layout
// passes it to LayoutText. TextOf turns a line back into a string, and Words cuts text at blanks
// so that wrapped output can be compared with its source. Most expected widths and positions come
// from the same font's Extent, Advance and metrics, not from fixed pixel figures.
const char kPrompt[] =
    "The screen saver you are using is password protected.  You must type in the screen "
    "saver password to turn off the screen saver.";
const char kIncorrect[] = "Incorrect password;\n\nCheck your screen saver password and try again.";

// Only placed characters are seen here, so prefix ampersands, expanded tabs and blanks dropped at
// a break are absent from the result.
std::string TextOf(const TextLine& line) {
    std::string text;
    for (const auto& placed : line.chars) text += static_cast<char>(placed.ch);
    return text;
}

// Appends without clearing, so a caller can gather the words of several lines in one vector. A run
// of blanks gives no empty word.
void Words(const std::string& text, std::vector<std::string>& words) {
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        // For the last word this is npos: substr then takes the rest of the text, and the next
        // search starts at npos, finds nothing and ends the loop.
        std::size_t end = text.find(' ', at);
        words.push_back(text.substr(at, end - at));
        at = end;
    }
}

class TextLayoutTest : public ::testing::Test {
  protected:
    TextLayoutTest() {
        LOGFONT lf{};
        // A negative height asks for the character height without internal leading; 8 points at 96
        // dots an inch are 8 * 96 / 72, or about 11 pixels.
        lf.lfHeight = -11;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        font = engine.Realize(lf);
    }
    std::vector<TextLine> Layout(const std::string& text, UINT format, int width = 1000) {
        return LayoutText(*font, text, format, width);
    }
    // Declared before the font, so that the font's reference is dropped first when the members are
    // destroyed in reverse order.
    w16::gdi::FontEngine engine;
    std::shared_ptr<w16::gdi::Font> font;
};

TEST_F(TextLayoutTest, WordBreakFillsEachLineGreedilyAndDropsTheBlanksAtTheBreak) {
    // A horizontal dialog unit is a quarter of the average character width: 140 * 5 / 4 = 175
    // pixels.
    const int width = 175;  // 140 dialog units of the 8-point font
    auto lines = Layout(kPrompt, DT_WORDBREAK, width);
    // With three lines, the check of a line against its successor runs at least twice.
    ASSERT_GE(lines.size(), 3u);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = TextOf(lines[i]);
        EXPECT_LE(lines[i].width, width) << text;
        // The width must be that of the visible text alone, so a blank dropped at the break may
        // not be counted in it.
        EXPECT_EQ(lines[i].width, font->Extent(text)) << text;
        EXPECT_NE(text.front(), ' ');
        EXPECT_NE(text.back(), ' ');
        if (i + 1 < lines.size()) {
            // The next line's first word would not have fitted after a blank.
            std::string next = TextOf(lines[i + 1]);
            // When the next line is a single word, find gives npos and the whole line is taken.
            std::string word = next.substr(0, next.find(' '));
            EXPECT_GT(lines[i].width + font->Extent(" " + word), width) << text << "|" << word;
        }
        Words(text, words);
    }
    std::vector<std::string> expected;
    Words(kPrompt, expected);
    // Words ignores how many blanks separate two words, so the double blank after "protected."
    // does not matter here.
    EXPECT_EQ(words, expected) << "every word once, in order";
}

TEST_F(TextLayoutTest, TwoLineFeedsMakeABlankLine) {
    auto lines = Layout(kIncorrect, DT_WORDBREAK, 163);
    // The second sentence may itself wrap at this width, so only a minimum is asked for.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(TextOf(lines[0]), "Incorrect password;");
    EXPECT_TRUE(lines[1].chars.empty());
    EXPECT_EQ(lines[1].width, 0);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(TextOf(lines[2]).rfind("Check", 0), 0u);
}

TEST_F(TextLayoutTest, LineBreaksAndSingleLine) {
    struct Case {
        const char* text;
        UINT format;
        std::vector<std::string> lines;
    };
    // CR LF counts as one break, and a lone CR or LF as one each. A break at the very end adds no
    // empty line, while those at the start do. DT_SINGLELINE overrules DT_WORDBREAK.
    const Case cases[] = {
        {"a\r\nb\rc\nd", DT_LEFT, {"a", "b", "c", "d"}},
        {"a\n", DT_LEFT, {"a"}},
        {"\n\nb", DT_LEFT, {"", "", "b"}},
        {"one two", DT_LEFT, {"one two"}},
        {"one two", DT_SINGLELINE | DT_WORDBREAK, {"one two"}},
        {"a b", DT_WORDBREAK, {"a", "b"}},
    };
    for (const Case& c : cases) {
        // One pixel is too narrow for two words, so each case that allows wrapping must wrap, and
        // the others show that width alone breaks nothing.
        auto lines = Layout(c.text, c.format, 1);
        std::vector<std::string> texts;
        for (const auto& line : lines) texts.push_back(TextOf(line));
        EXPECT_EQ(texts, c.lines) << c.text;
    }
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineIsNotSplit) {
    auto lines = Layout("a Password b", DT_WORDBREAK, 10);
    // The long word gets a line to itself and keeps its full extent, so a line's width can exceed
    // the width asked for.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(TextOf(lines[1]), "Password");
    EXPECT_EQ(lines[1].width, font->Extent("Password"));
}

TEST_F(TextLayoutTest, PrefixesUnderlineTheNextCharacter) {
    struct Case {
        const char* text;
        UINT format;
        const char* shown;
        std::vector<int> underlined;  // indexes into the shown text
    };
    // Pairs are read from the left: in "&&&x" the first two give a literal ampersand and the third
    // marks the x, at index 1 of "&x". A lone ampersand at the end vanishes and marks nothing.
    const Case cases[] = {
        {"&Set Password...", DT_LEFT, "Set Password...", {0}},
        {"&Old Password:", DT_LEFT, "Old Password:", {0}},
        {"Cl&ear", DT_LEFT, "Clear", {2}},
        {"A&&B", DT_LEFT, "A&B", {}},
        {"&&&x", DT_LEFT, "&x", {1}},
        {"abc&", DT_LEFT, "abc", {}},
        {"&Set", DT_NOPREFIX, "&Set", {}},
    };
    for (const Case& c : cases) {
        auto lines = Layout(c.text, c.format | DT_SINGLELINE);
        ASSERT_EQ(lines.size(), 1u);
        const TextLine& line = lines[0];
        EXPECT_EQ(TextOf(line), c.shown);
        // Must stop the test on a mismatch, since the loop below indexes mnemonics by the expected
        // count.
        ASSERT_EQ(line.mnemonics.size(), c.underlined.size()) << c.text;
        for (std::size_t i = 0; i < c.underlined.size(); ++i) {
            const auto& placed = line.chars[c.underlined[i]];
            EXPECT_EQ(line.mnemonics[i].left, placed.x);
            // The underline covers the character's whole advance, not just its inked pixels.
            EXPECT_EQ(line.mnemonics[i].right, placed.x + font->Advance(placed.ch));
        }
        EXPECT_EQ(line.width, font->Extent(c.shown));
    }
}

TEST_F(TextLayoutTest, TabsExpandToStopsOfAverageCharacterWidths) {
    const int average = font->metrics().tmAveCharWidth;
    struct Case {
        UINT format;
        int bAt;  // x of the 'b'; -1: the tab is a character
    };
    // With DT_TABSTOP the second byte of the format holds the tab size in characters, so 4 << 8
    // puts the stops 4 average widths apart; without it they are 8 apart.
    const Case cases[] = {
        {DT_EXPANDTABS, 8 * average},
        {DT_EXPANDTABS | DT_TABSTOP | (4 << 8), 4 * average},
        {DT_LEFT, -1},
    };
    for (const Case& c : cases) {
        auto lines = Layout("a\tb", c.format | DT_SINGLELINE);
        ASSERT_EQ(lines.size(), 1u);
        const TextLine& line = lines[0];
        if (c.bAt < 0) {
            ASSERT_EQ(line.chars.size(), 3u);
            // Unexpanded, the tab takes its own advance like any other character, and the 'b'
            // follows it.
            EXPECT_EQ(line.chars[2].x, font->Extent("a\t"));
        } else {
            ASSERT_EQ(line.chars.size(), 2u) << "an expanded tab draws nothing";
            EXPECT_EQ(line.chars[1].x, c.bAt);
        }
    }
}

}  // namespace
