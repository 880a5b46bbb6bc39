// The configure dialog moved as a person does it: from the keyboard, the system menu's
// Move (Alt+Space, M, or through the menu Alt or F10 selects), the arrow keys, then Enter keeps the
// dialog where the arrows took it and Esc puts it back; with the mouse, its caption dragged. The
// screen after the move is the screen of an unmoved run, shifted.
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
#include "scenario/scenario.h"
#include "support/golden.h"
#include "user/move.h"

namespace {

using w16test::Picture;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::TempDir;

// The configure dialog's screen after `input`, taken by a snapshot step.
Picture ConfigureScreenAfter(const std::string& input, const std::string& name) {
    TempDir windir;
    const std::string path = w16test::PicturePath(name);
    Scenario scenario;
    scenario.args = {"/c"};
    scenario.input = "wait 200; " + input + "; wait 100; snapshot " + path + "; key Esc";
    EXPECT_EQ(RunScenario(scenario, windir).errors, "");
    return w16::display::ReadPng(path).value_or(Picture{});
}

// The bare desktop on a screen of `picture`'s size.
Picture DesktopLike(const Picture& picture) {
    return Picture{picture.width, picture.height,
                   std::vector<uint32_t>(picture.pixels.size(), w16::display::kDesktopColour)};
}

// `picture` moved by dx, dy over the desktop colour (what the dialog leaves uncovered).
Picture Shifted(const Picture& picture, int dx, int dy) {
    Picture out = DesktopLike(picture);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            int tx = x + dx, ty = y + dy;
            if (tx >= 0 && tx < picture.width && ty >= 0 && ty < picture.height)
                out.pixels[ty * picture.width + tx] = picture.pixels[y * picture.width + x];
        }
    }
    return out;
}

struct MoveCase {
    const char* name;
    std::string keys;
    int dx, dy;  // in arrow presses
    // How Move is chosen: Alt+Space then M, or through the menu that Alt or F10 selects.
    std::string opener = "key alt+space; wait 50; key m";
};

class KeyboardMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(KeyboardMoveTest, MovesTheDialogByTheArrowsOrPutsItBack) {
    const MoveCase& c = GetParam();
    Picture unmoved = ConfigureScreenAfter("wait 0", std::string("move_") + c.name + "_before");
    ASSERT_GT(unmoved.width, 0);
    Picture moved =
        ConfigureScreenAfter(c.opener + "; " + c.keys, std::string("move_") + c.name + "_after");
    const int step = w16::user::kMoveKeyStep;
    EXPECT_TRUE(w16test::PicturesMatch(moved, Shifted(unmoved, c.dx * step, c.dy * step),
                                       std::string("move_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    SystemMenu, KeyboardMoveTest,
    testing::Values(
        MoveCase{"enter", "key right; key right; key right; key down; key down; key Enter", 3, 2},
        MoveCase{"esc", "key left; key up; key up; key Esc", 0, 0},
        MoveCase{"alt_m", "key right; key down; key Enter", 1, 1, "key Alt; wait 50; key m"},
        MoveCase{"alt_down_enter", "key left; key Enter", -1, 0,
                 "key Alt; key Down; wait 50; key Enter"},
        MoveCase{"f10_enter_enter", "key up; key Enter", 0, -1, "key F10; key Enter; key Enter"}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The caption pressed, the mouse moved in three steps with the button down, released:
// the dialog follows the drag.
TEST(CaptionDragTest, MovesTheDialogByTheDrag) {
    Picture unmoved = ConfigureScreenAfter("wait 0", "drag_before");
    ASSERT_GT(unmoved.width, 0);
    RECT dialog = w16test::DifferenceBounds(unmoved, DesktopLike(unmoved));
    ASSERT_LT(dialog.left, dialog.right);
    const int x = (dialog.left + dialog.right) / 2, y = dialog.top + 10;  // on the caption
    const int dx = -70, dy = 45;
    std::string drag = "move " + std::to_string(x) + " " + std::to_string(y) + "; press";
    for (int i = 1; i <= 3; ++i) {
        drag += "; move " + std::to_string(x + dx * i / 3) + " " + std::to_string(y + dy * i / 3);
    }
    Picture moved = ConfigureScreenAfter(drag + "; release", "drag_after");
    EXPECT_TRUE(w16test::PicturesMatch(moved, Shifted(unmoved, dx, dy), "drag"));
}

}  // namespace
