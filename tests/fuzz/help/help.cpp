// Help files: the help engine's parser, and, for a file it takes, WinHelp showing the
// file's first topic in its window, laid out and painted. An input is one byte of
// options, then the file's text. Properties: no fault; a file taken has a title and
// topics; the help window shows and goes with HELP_QUIT, leaving nothing alive.
#include <fstream>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_platform.h"
#include "fuzz/fuzz_target.h"
#include "user/help.h"
#include "windows.h"

namespace {

void FuzzHelp(const uint8_t* data, std::size_t size) {
    w16fuzz::FuzzInput input(data, size);
    BYTE options = input.Byte();
    std::string text = input.Rest();
    auto file = w16::user::ParseHelpFile(text);
    if (!file)
        return;
    FUZZ_CHECK(!file->title.empty() && !file->topics.empty());
    if (!(options & 1))
        return;
    w16fuzz::KeptPlatform& platform = w16fuzz::Kept();
    std::ofstream(platform.windir().File("fuzz.hlp"), std::ios::binary | std::ios::trunc) << text;
    const auto& topic = file->topics[options >> 1 & 1 ? file->topics.size() - 1 : 0];
    FUZZ_CHECK(WinHelp(0, "fuzz.hlp", HELP_CONTEXT, topic.context));
    MSG msg;
    for (int i = 0; i < 100 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) DispatchMessage(&msg);
    WinHelp(0, "fuzz.hlp", HELP_QUIT, 0);
    for (int i = 0; i < 100 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) DispatchMessage(&msg);
    FUZZ_CHECK(platform.NothingNewAlive());
}

}  // namespace

GRALLIX_FUZZ_TARGET(help, FuzzHelp)
