// A typed password leaves no copy in memory: after wrong tries at the prompt or in the
// change-password dialog, the run's own writable memory (heap, stacks, the platform's
// global memory and the edit control's storage among them) is searched for it, as a core
// dump would hold it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/password_scenario.h"

using namespace w16test;

namespace {

// The password is typed key by key and known here only masked, so that neither the
// script nor the search itself holds it as one piece of text. Its characters differ from
// each other, so that a piece of it tells where in it it is from.
constexpr unsigned char kMask = 0x5A;
const char* const kKeys[] = {"z", "q", "7", "w", "v", "3", "k", "j",
                             "x", "5", "m", "p", "t", "8", "b", "n"};
// A piece this long counts as a copy: a freed block has the allocator's own data over its
// first bytes, and a core dump would still hold the rest.
constexpr std::size_t kPiece = 6;

std::string Masked(bool upper) {
    std::string masked;
    for (const char* key : kKeys) {
        char c = upper && *key >= 'a' && *key <= 'z' ? static_cast<char>(*key - 0x20) : *key;
        masked.push_back(static_cast<char>(c ^ kMask));
    }
    return masked;
}

std::string TypeKeys() {
    std::string steps;
    for (const char* key : kKeys) steps += std::string("key ") + key + "; ";
    return steps;
}

// How many pieces of the masked text show in the process's private writable memory, read
// through /proc/self/mem so that a page that cannot be read is passed over, not a fault.
// Mappings larger than 1 GiB are reservations (a sanitizer's shadow), not data.
int CountInMemory(const std::string& masked) {
    std::ifstream maps("/proc/self/maps");
    int mem = open("/proc/self/mem", O_RDONLY);
    if (mem < 0 || !maps)
        return -1;
    // Where each character stands in the text, to compare the piece that would start there.
    std::vector<int> place(256, -1);
    for (std::size_t i = 0; i + kPiece <= masked.size(); ++i)
        place[static_cast<unsigned char>(masked[i]) ^ kMask] = static_cast<int>(i);
    std::vector<unsigned char> chunk(1u << 20);
    int found = 0;
    for (std::string line; std::getline(maps, line);) {
        unsigned long start = 0, end = 0;
        char perms[8] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, perms) != 3)
            continue;
        if (perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p' || end - start > (1ul << 30))
            continue;
        if (line.find("[vvar") != std::string::npos || line.find("[vsyscall]") != std::string::npos)
            continue;
        // Chunks overlap by a piece, so that one across their border is found.
        for (unsigned long at = start; at < end; at += chunk.size() - kPiece) {
            std::size_t want = std::min<unsigned long>(chunk.size(), end - at);
            ssize_t got = pread(mem, chunk.data(), want, static_cast<off_t>(at));
            if (got < static_cast<ssize_t>(kPiece))
                break;
            for (ssize_t i = 0; i + static_cast<ssize_t>(kPiece) <= got; ++i) {
                int from = place[chunk[i]];
                if (from < 0)
                    continue;
                std::size_t j = 1;
                while (j < kPiece &&
                       (chunk[i + j] ^ kMask) == static_cast<unsigned char>(masked[from + j]))
                    ++j;
                if (j == kPiece)
                    ++found;
            }
            if (want < chunk.size())
                break;
        }
    }
    close(mem);
    std::memset(chunk.data(), 0, chunk.size());
    return found;
}

// The search runs in the run's process at the moment scanAt (a timer's tick, with the
// platform up and the saver or the configure dialog still running) and writes the counts
// of the password as typed and upper-cased to countsFile.
std::string countsFile;
UINT scanAt = 0;

LRESULT CALLBACK SearchNow(HWND hwnd, UINT message, UINT idTimer, DWORD dwTime) {
    KillTimer(0, idTimer);
    std::string counts = std::to_string(CountInMemory(Masked(false))) + " " +
                         std::to_string(CountInMemory(Masked(true)));
    WriteFile(countsFile, counts);
    return 0;
}

int WINAPI WinMainSearching(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine,
                            int nCmdShow) {
    SetTimer(0, 0, scanAt, SearchNow);
    return WINMAIN(hInstance, hPrevInstance, lpszCmdLine, nCmdShow);
}

Outcome RunAndSearch(Scenario scenario, const TempDir& windir, UINT at) {
    countsFile = windir.File("counts.txt");
    scanAt = at;
    scenario.winMain = WinMainSearching;
    return RunScenario(scenario, windir);
}

// The search finds a copy where there is one: a control for the tests below.
TEST(PasswordMemoryTest, TheSearchFindsACopyThatIsThere) {
    std::string masked = Masked(false);
    auto* copy = new char[kPiece];
    for (std::size_t i = 0; i < kPiece; ++i) copy[i] = static_cast<char>(masked[i + 3] ^ kMask);
    EXPECT_GE(CountInMemory(masked), 1);
    explicit_bzero(copy, kPiece);
    delete[] copy;
}

// Two wrong tries at the prompt; the search runs while the saver walks on after them, and
// the right password then ends it.
TEST(PasswordMemoryTest, WrongTriesAtThePromptLeaveNoCopy) {
    TempDir windir;
    Scenario scenario;
    scenario.controlIni = ProtectedIni("Walk9");
    std::string wrongTry =
        "key Space; wait 100; " + TypeKeys() + "key Enter; wait 100; key Enter; wait 100; ";
    scenario.input = "wait 300; " + wrongTry + wrongTry +  // until 900 ms
                     "wait 400; key Space; wait 100; type Walk9; key Enter; wait 300";
    Outcome outcome = RunAndSearch(scenario, windir, 1100);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, "dialog created \"<name of screen saver>\""), 2)
        << outcome.trace;
    EXPECT_EQ(ReadFile(countsFile), "0 0") << "copies as typed and upper-cased";
}

// The search runs in the configure dialog, after the change-password dialog has closed.
TEST(PasswordMemoryTest, TheChangeDialogLeavesNoCopyOfWrongOrStoredPasswords) {
    // A wrong old password, then the right one with differing new entries, then Cancel.
    TempDir windir;
    Scenario wrong;
    wrong.args = {"/c"};
    wrong.controlIni = ProtectedIni("old");
    wrong.input = "wait 200; key alt+s; wait 100; " + TypeKeys() +
                  "key Enter; wait 100; key Enter; wait 100; type old; key Tab; " + TypeKeys() +
                  "key Tab; type x; key Enter; wait 100; key Enter; wait 100; key Esc; "
                  "wait 400; key Esc; wait 100";  // the change dialog closes at 700 ms
    Outcome outcome = RunAndSearch(wrong, windir, 900);
    EXPECT_EQ(CountLines(outcome.trace, "Old Password is not correct"), 1) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, "do not match"), 1) << outcome.trace;
    EXPECT_EQ(ReadFile(countsFile), "0 0") << "after wrong and differing entries";
    // A first password stored.
    TempDir first;
    Scenario store;
    store.args = {"/c"};
    store.controlIni = ProtectedIni(std::nullopt);
    store.input = "wait 200; key alt+s; wait 100; " + TypeKeys() + "key Tab; " + TypeKeys() +
                  "key Enter; wait 400; key Esc; wait 100";  // stored at 300 ms
    outcome = RunAndSearch(store, first, 500);
    EXPECT_NE(outcome.controlIni.find("Password="), std::string::npos) << outcome.controlIni;
    EXPECT_EQ(ReadFile(countsFile), "0 0") << "after a password was stored";
}

}  // namespace
