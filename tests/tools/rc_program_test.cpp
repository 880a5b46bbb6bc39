// The program's own resource script: its texts, its four dialogs control by control, its
// icon and its 28 frames, as compiled by w16rc.
#include <gtest/gtest.h>

#include <map>

#include "tools/rc/rc.h"
#include "windows.h"

namespace {

using w16rc::Bytes;
using w16rc::Key;

// The script is compiled on the first call and the result is kept in a function-local static, so
// the tests share one compilation. Pointers into the returned list therefore stay valid for the
// rest of the run.
const std::vector<w16rc::Resource>& Program() {
    static const std::vector<w16rc::Resource> resources = [] {
        w16rc::ScriptOptions options;
        options.includeDirs.push_back(GRALLIX_SOURCE_DIR "/platform");
        return w16rc::CompileScript(GRALLIX_SOURCE_DIR "/res/grallix.rc", options).resources;
    }();
    return resources;
}

// Scans the compiled list and returns the address of the data, or nullptr when nothing matches. A
// key is a number with an empty name, as in {5, ""}, or 0 with a name, as in {0, "DIB"}. The
// pointer refers to the static list in Program(), so callers neither copy nor free it.
const Bytes* Find(Key type, Key name) {
    for (const auto& r : Program()) {
        if (r.type == type && r.name == name)
            return &r.data;
    }
    return nullptr;
}

// Decodes one string from its block of sixteen. Id 1000 lies in block 1000 / 16 + 1 = 63, at slot
// 1000 % 16 = 8. A missing block gives a marker text, so the comparison fails with a readable
// message.
std::string LoadText(UINT id) {
    const Bytes* block = Find({6, ""}, {static_cast<std::uint16_t>(id / 16 + 1), ""});
    if (!block)
        return "<no block>";
    std::size_t at = 0;
    // Strings have no index, so the slots before the wanted one are stepped over by their length
    // bytes. An empty slot is a single zero byte and moves the position by 1.
    for (UINT slot = 0; slot < id % 16; ++slot) at += 1 + (*block)[at];
    // The position now stands on the length byte. The text starts one further on and has no
    // terminating zero, so its end comes from the length alone.
    return std::string(block->begin() + at + 1, block->begin() + at + 1 + (*block)[at]);
}

TEST(RcProgram, StringsHaveTheirExactTexts) {
    const std::map<UINT, std::string> texts = {
        {1000, "PWProtected"},
        {1001, "control.ini"},
        {1002, "ScreenSaver"},
        {1003, "Password"},
        {1004, "The values for New Password and Retype New Password do not match.\n\nTry again."},
        {1005, "Change Password"},
        {1006,
         "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then "
         "try again."},
        {1007, "Screen Saver.Grallix"},
        {1008,
         "Not enough memory to start Help.\n\nQuit one or more applications to increase available "
         "memory, "
         "and then try again."},
        {1009, "control.hlp"},
        {1010, "Cannot save the settings to %s."},
    };
    // The id is added to the failure message because the loop runs through the whole map in one
    // test.
    for (const auto& [id, text] : texts) EXPECT_EQ(LoadText(id), text) << id;
}

// A dialog template read back field by field.
struct Control {
    int id;
    std::uint8_t classCode;
    std::string text;
    int x, y, cx, cy;
    DWORD style;
};
struct Template {
    DWORD style;
    int x, y, cx, cy;
    std::string caption;
    int points;
    std::string face;
    std::vector<Control> controls;
};

// A cursor over template bytes: each read moves the position on, so the calls must follow the
// order of the fields. It keeps a reference, so the bytes must outlive it. Reading past the end
// throws from at(), which fails the test.
class Reader {
  public:
    explicit Reader(const Bytes& b) : b_(b) {}
    int Byte() { return b_.at(at_++); }
    int Word() { return Byte() | Byte() << 8; }
    // Goes through a 16-bit type so that the sign is kept: 0xFFFF reads as -1, the id that the
    // tables below give to unnamed controls.
    int Signed() { return static_cast<std::int16_t>(Word()); }
    DWORD Dword() { return Word() | static_cast<DWORD>(Word()) << 16; }
    // Stops at the zero byte and consumes it, leaving the position on the next field. An empty
    // text therefore still takes one byte.
    std::string Text() {
        std::string s;
        while (int c = Byte()) s += static_cast<char>(c);
        return s;
    }
    bool Done() const { return at_ == b_.size(); }

  private:
    const Bytes& b_;
    std::size_t at_ = 0;
};

// Turns a dialog resource, type 5, into a Template by reading the 16-bit layout from front to
// back: style, item count, rectangle, menu, class, caption, font, then the items. The checks on
// the way cover the fields that have no place in Template.
Template Read(int id) {
    const Bytes* data = Find({5, ""}, {static_cast<std::uint16_t>(id), ""});
    EXPECT_NE(data, nullptr);
    Reader r(*data);
    Template t;
    t.style = r.Dword();
    int count = r.Byte();
    // The comma operator runs these reads from left to right. Passing them as arguments of one
    // function call would lose that order.
    t.x = r.Signed(), t.y = r.Signed(), t.cx = r.Signed(), t.cy = r.Signed();
    EXPECT_EQ(r.Byte(), 0) << "no menu";
    EXPECT_EQ(r.Text(), "") << "the dialog class";
    t.caption = r.Text();
    // Point size and face are in the template only when this style bit is set. Without it the next
    // two reads would take bytes of the first item.
    EXPECT_TRUE(t.style & DS_SETFONT);
    t.points = r.Word();
    t.face = r.Text();
    for (int i = 0; i < count; ++i) {
        Control c;
        c.x = r.Signed(), c.y = r.Signed(), c.cx = r.Signed(), c.cy = r.Signed();
        c.id = r.Signed();
        c.style = r.Dword();
        // Reads the class as one byte, which works for the predefined classes. A class stored by
        // name would put the first letter here and the rest into the text.
        c.classCode = static_cast<std::uint8_t>(r.Byte());
        c.text = r.Text();
        EXPECT_EQ(r.Byte(), 0) << "no creation data";
        t.controls.push_back(c);
    }
    // Bytes left over mean that the item count or the size of some field differs from what was
    // read above.
    EXPECT_TRUE(r.Done());
    return t;
}

// Class codes that a 16-bit template stores in place of the names BUTTON, EDIT and STATIC.
constexpr std::uint8_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82;
// Added to the expected styles in ExpectControls, so the tables below leave these two bits out.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Compares the controls by position, so their order in the script matters as well as their values.
// The size is asserted first because the loop indexes both lists; a mismatch leaves this helper,
// and the calling test goes on.
void ExpectControls(const Template& t, const std::vector<Control>& expected) {
    ASSERT_EQ(t.controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Control &a = t.controls[i], &e = expected[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + e.text + ")");
        EXPECT_EQ(a.id, e.id);
        EXPECT_EQ(a.classCode, e.classCode);
        EXPECT_EQ(a.text, e.text);
        // Comparing the four numbers as one vector makes a failure print the whole rectangle.
        EXPECT_EQ(std::vector<int>({a.x, a.y, a.cx, a.cy}),
                  std::vector<int>({e.x, e.y, e.cx, e.cy}));
        EXPECT_EQ(a.style, e.style | kChild);
    }
}

TEST(RcProgram, ConfigureDialog) {
    Template t = Read(2003);
    // Of the four dialogs this is the one whose template has WS_VISIBLE; the others are compared
    // with kModal alone.
    EXPECT_EQ(t.style, kModal | WS_VISIBLE);
    EXPECT_EQ(std::vector<int>({t.x, t.y, t.cx, t.cy}), std::vector<int>({118, 93, 189, 79}));
    EXPECT_EQ(t.caption, "Grallix");
    EXPECT_EQ(t.points, 8);
    EXPECT_EQ(t.face, "Helv");
    ExpectControls(
        t, {
               {IDOK, kButton, "OK", 116, 6, 67, 16, BS_DEFPUSHBUTTON | WS_GROUP},
               {IDCANCEL, kButton, "Cancel", 116, 25, 67, 16, BS_PUSHBUTTON | WS_TABSTOP},
               {-1, kButton, "Password Options", 5, 46, 179, 30, BS_GROUPBOX},
               {101, kButton, "&Set Password...", 115, 55, 66, 16, BS_PUSHBUTTON | WS_TABSTOP},
               {100, kButton, "&Password Protected", 9, 59, 101, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
               {103, kButton, "&Clear Screen First", 9, 18, 77, 12, BS_CHECKBOX | WS_TABSTOP},
           });
}

TEST(RcProgram, ChangePasswordDialog) {
    Template t = Read(2000);
    EXPECT_EQ(t.style, kModal);
    EXPECT_EQ(std::vector<int>({t.x, t.y, t.cx, t.cy}), std::vector<int>({8, 16, 174, 79}));
    EXPECT_EQ(t.caption, "Change Password");
    EXPECT_EQ(t.face, "MS Sans Serif");
    // The three password fields share this style. In the list each label stands directly before
    // its field, which is the order the dialog manager needs to take a label's mnemonic to the
    // field.
    const DWORD field = ES_PASSWORD | WS_BORDER | WS_TABSTOP;
    ExpectControls(t,
                   {
                       {100, kStatic, "&Old Password:", 4, 3, 80, 14, SS_LEFT | WS_GROUP},
                       {104, kEdit, "", 84, 3, 80, 14, field},
                       {101, kStatic, "&New Password:", 4, 21, 80, 14, SS_LEFT | WS_GROUP},
                       {105, kEdit, "", 84, 21, 80, 14, field},
                       {102, kStatic, "&Retype New Password:", 4, 39, 80, 14, SS_LEFT | WS_GROUP},
                       {106, kEdit, "", 84, 39, 80, 14, field},
                       {IDOK, kButton, "OK", 4, 59, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                       {109, kButton, "&Help", 64, 59, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
                       {IDCANCEL, kButton, "Cancel", 124, 59, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
                   });
}

TEST(RcProgram, PasswordPromptAndIncorrectPasswordBox) {
    Template prompt = Read(2001);
    EXPECT_EQ(prompt.style, kModal);
    EXPECT_EQ(std::vector<int>({prompt.x, prompt.y, prompt.cx, prompt.cy}),
              std::vector<int>({250, 175, 170, 96}));
    EXPECT_EQ(prompt.caption, "<name of screensaver>");
    EXPECT_EQ(prompt.face, "MS Sans Serif");
    ExpectControls(
        prompt, {
                    {-1, kStatic,
                     "The screen saver you are using is password protected.  You must type in the "
                     "screen saver password to turn off the screen saver.",
                     31, 3, 140, 40, SS_LEFT | WS_GROUP},
                    {103, kStatic, "Password:", 31, 45, 40, 14, SS_LEFT | WS_GROUP},
                    {107, kEdit, "", 71, 45, 80, 14, ES_PASSWORD | WS_BORDER | WS_TABSTOP},
                    {IDOK, kButton, "OK", 31, 66, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                    {IDCANCEL, kButton, "Cancel", 111, 66, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
                    {108, kStatic, "", 3, 3, 32, 32, SS_ICON},
                });

    // The icon control comes first here and last in the prompt above, and its size is 0 x 0 here
    // against 32 x 32 there. Both differences are part of what is checked.
    Template box = Read(2002);
    EXPECT_EQ(box.style, kModal);
    EXPECT_EQ(std::vector<int>({box.x, box.y, box.cx, box.cy}), std::vector<int>({8, 16, 174, 79}));
    EXPECT_EQ(box.caption, "<name of screen saver>");
    EXPECT_EQ(box.points, 8);
    ExpectControls(
        box,
        {
            {108, kStatic, "", 3, 3, 0, 0, SS_ICON},
            {-1, kStatic, "Incorrect password;\n\nCheck your screen saver password and try again.",
             40, 3, 130, 40, SS_LEFT | WS_GROUP},
            {IDOK, kButton, "OK", 70, 50, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        });
}

TEST(RcProgram, IconAndFrames) {
    // Type 14 is the icon's group directory and type 3 holds the single images it refers to.
    const Bytes* group = Find({14, ""}, {100, ""});
    ASSERT_NE(group, nullptr);
    // A 6-byte header and one 14-byte entry make 20 bytes, which covers the highest index used
    // below, 19.
    ASSERT_GE(group->size(), 6u + 14u);
    EXPECT_EQ((*group)[6], 32);  // a 32 x 32 image
    EXPECT_EQ((*group)[7], 32);
    // The last word of the first entry, at 6 + 12 = 18, is the number of its image. Low byte
    // first, it must name an existing resource of type 3.
    EXPECT_NE(Find({3, ""}, {static_cast<std::uint16_t>((*group)[18] | (*group)[19] << 8), ""}),
              nullptr);
    // 101 to 128 inclusive makes the 28 frames. Odd ids have the larger size and even ids the
    // smaller, so 101 has 20118 bytes and 102 has 5662.
    for (std::uint16_t id = 101; id <= 128; ++id) {
        const Bytes* dib = Find({0, "DIB"}, {id, ""});
        ASSERT_NE(dib, nullptr) << id;
        EXPECT_EQ(dib->size(), id % 2 ? 20118u : 5662u) << id;
        // The first letter of a bitmap file's "BM" mark shows that the file header is kept in the
        // resource.
        EXPECT_EQ((*dib)[0], 'B');
    }
}

}  // namespace
