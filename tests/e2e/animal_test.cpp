// The end-to-end tests' animal detector: it finds the animal on real snapshots of the walk
// at every size the runs show it, and refuses pictures without it that share its colours:
// XScreenSaver's red "not installed" box, a desktop with a dialog and its text, one colour.
#include "e2e/animal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "display/display.h"
#include "display/screen.h"
#include "display/x11host/area_scale.h"
#include "support/golden.h"
#include "support/test_system.h"

namespace {

using w16::display::Picture;
using w16test::Box;
using w16test::FindAnimal;
using w16test::TempDir;

constexpr uint32_t kDesktop = 0x336699;  // the end-to-end tests' desktop
constexpr int kScriptUsedUp = 124;

Picture OneColour(int width, int height, uint32_t colour) {
    return Picture{width, height,
                   std::vector<uint32_t>(static_cast<std::size_t>(width) * height, colour)};
}

// What the real program shows on the headless driver after `wait 300`: `arguments` run
// with "Clear Screen First" as given, from the clock start given, over `desktop`.
Picture HeadlessRun(const std::string& arguments, bool clear, DWORD clock,
                    uint32_t desktop = kDesktop) {
    TempDir windir;
    std::ofstream(windir.File("control.ini")) << "[Screen Saver.Grallix]\nClear=" << clear << "\n";
    w16::display::Screen start(640, 480, desktop);
    EXPECT_TRUE(w16::display::WritePng(start, windir.File("desktop.png")));
    std::string command =
        "env WINDIR=" + windir.path() + " XDG_RUNTIME_DIR=" + windir.path() +
        " W16_DRIVER=headless W16_INPUT='wait 300' W16_CLOCK=" + std::to_string(clock) +
        " W16_DESKTOP=" + windir.File("desktop.png") + " W16_SNAPSHOT=" + windir.File("shot.png") +
        " " + GRALLIX_BINARY_DIR + "/grallix " + arguments + " 2>" + windir.File("stderr");
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kScriptUsedUp) << command;
    auto shot = w16::display::ReadPng(windir.File("shot.png"));
    EXPECT_TRUE(shot) << command;
    return shot ? *shot : Picture{};
}

// The picture shown in a host's window of that size, as the hosted driver scales it.
Picture ScaledTo(const Picture& picture, int width, int height) {
    Picture scaled = OneColour(width, height, 0);
    w16::display::AreaScale(picture.width, picture.height, width, height)
        .Scale(picture.pixels.data(), picture.width, scaled.pixels.data(), width,
               w16::display::PixelBox{0, 0, width, height});
    return scaled;
}

Picture Crop(const Picture& picture, const Box& box) {
    Picture part = OneColour(box.width(), box.height(), 0);
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x)
            part.pixels[static_cast<std::size_t>(y) * box.width() + x] =
                picture
                    .pixels[static_cast<std::size_t>(box.top + y) * picture.width + box.left + x];
    }
    return part;
}

// The animal's shape without its colours: every pixel of it grey.
Picture Silhouette(Picture picture) {
    for (uint32_t& pixel : picture.pixels) {
        if (pixel != 0)
            pixel = 0xC0C0C0;
    }
    return picture;
}

// The animal's colours in their proportions and its shape, but not where they belong:
// its pixels' colours sorted and given out again, row by row.
Picture Scrambled(Picture picture) {
    std::vector<uint32_t> colours;
    std::copy_if(picture.pixels.begin(), picture.pixels.end(), std::back_inserter(colours),
                 [](uint32_t pixel) { return pixel != 0; });
    std::sort(colours.begin(), colours.end());
    auto next = colours.begin();
    for (uint32_t& pixel : picture.pixels) {
        if (pixel != 0)
            pixel = *next++;
    }
    return picture;
}

// Clock starts whose walks show different cells, facing both ways.
constexpr DWORD kClocks[] = {3 * 65536 + 550, 1000, 77777, 123456};

TEST(AnimalDetector, FindsTheWalkAtEverySizeTheRunsShowIt) {
    for (DWORD clock : kClocks) {
        for (bool clear : {true, false}) {
            Picture shot = HeadlessRun("/s", clear, clock);
            struct Size {
                int width, height;
                double scale;
            } sizes[] = {{640, 480, 1}, {320, 240, 0.5}, {400, 300, 0.625}};
            for (const Size& size : sizes) {
                SCOPED_TRACE("clock " + std::to_string(clock) + (clear ? ", cleared, " : ", ") +
                             std::to_string(size.width) + " x " + std::to_string(size.height));
                Picture shown = size.scale == 1 ? shot : ScaledTo(shot, size.width, size.height);
                auto animal = FindAnimal(shown);
                if (!animal) {
                    ADD_FAILURE() << "no animal found";
                    w16test::WritePicture(shown, w16test::PicturePath("animal_missed"));
                    continue;
                }
                EXPECT_NEAR(animal->scale, size.scale, 0.05);
            }
        }
    }
}

TEST(AnimalDetector, RefusesPicturesWithoutIt) {
    auto box = w16::display::ReadPng(std::string(GRALLIX_SOURCE_DIR) +
                                     "/tests/e2e/pictures/xscreensaver_not_installed.png");
    ASSERT_TRUE(box);
    Picture dialog = HeadlessRun("/c", true, 1000);
    Picture walk = HeadlessRun("/s", true, 1000);
    struct Case {
        const char* name;
        Picture picture;
    } cases[] = {
        {"XScreenSaver's red box", *box},
        {"a desktop", OneColour(640, 480, kDesktop)},
        {"a black screen", OneColour(640, 480, 0)},
        {"a grey screen", OneColour(640, 480, 0xC0C0C0)},
        {"a white screen", OneColour(640, 480, 0xFFFFFF)},
        {"the configure dialog on the desktop", dialog},
        {"the dialog's buttons and text", Crop(dialog, Box{380, 150, 560, 300})},
        {"the dialog's check boxes and text", Crop(dialog, Box{200, 170, 380, 300})},
        {"the dialog shown in a preview", ScaledTo(dialog, 320, 240)},
        {"the dialog in the animal's box", Crop(dialog, Box{390, 140, 562, 312})},
        {"the animal's shape in grey", Silhouette(walk)},
        {"the animal's colours scrambled", Scrambled(walk)},
        {"the animal's shape in grey, in a preview", ScaledTo(Silhouette(walk), 320, 240)},
        {"the animal's colours scrambled, in a preview", ScaledTo(Scrambled(walk), 320, 240)},
    };
    for (const Case& c : cases) {
        w16test::WritePicture(c.picture,
                              w16test::PicturePath(std::string("animal_refused_") + c.name));
        auto animal = FindAnimal(c.picture);
        EXPECT_FALSE(animal) << c.name << ": found, " << animal->box.width() << " x "
                             << animal->box.height() << " at " << animal->box.left << ","
                             << animal->box.top << ", likeness " << animal->likeness;
    }
}

}  // namespace
