// Modules: loading, lookup by name, exports by name and ordinal, the pen module, and the
// counting of procedure instances.
#include <gtest/gtest.h>

#include "kernel/kernel_state.h"
#include "support/test_system.h"
#include "windows.h"

namespace {

using w16::kernel::TheKernel;

// Loads small static module images into the kernel's module table and looks them up again through
// the Windows calls. The exports are plain functions, so a lookup is checked by comparing
// addresses, and the pen entry also counts its calls to show that the address found can be called.
// A handle is good from Load to Unload; a lookup through it afterwards fails with a report. The
// counter outlives a test, so the test that reads it first sets it to 0.
int penCalls = 0;
LRESULT CALLBACK RegisterPenApp() {
    return ++penCalls;
}
LRESULT CALLBACK Other() {
    return 0;
}

// Ordinals 1 and 7 leave a gap, so asking for 2 must fail rather than give the second entry.
const w16::kernel::ExportEntry kPenExports[] = {{1, "RegisterPenApp", RegisterPenApp},
                                                {7, "OTHER", Other}};
const w16::kernel::ModuleImage kPenImage{"PENWIN", "pen extension", 0, 0, 0x030A, {}, kPenExports};

const w16::kernel::ExportEntry kAppExports[] = {{1, "SCREENSAVERPROC", Other}};
const w16::kernel::ModuleImage kAppImage{"APP", "", 0, 0, 0x030A, {}, kAppExports};

class ModuleTest : public ::testing::Test {
  protected:
    w16test::TestSystem platform;
    // Declared after platform because members are initialized in order, and the system has to
    // exist before TheKernel() is asked.
    w16::kernel::Modules& modules = TheKernel().modules();
    const std::deque<std::string>& reports = TheKernel().debug().reports();
};

TEST_F(ModuleTest, LoadedModuleIsFoundByNameAndExportsByNameOrOrdinal) {
    HMODULE pen = modules.Load(kPenImage);
    ASSERT_NE(pen, 0);
    EXPECT_EQ(modules.Image(pen), &kPenImage);
    EXPECT_EQ(GetModuleHandle("penwin"), pen);
    EXPECT_EQ(GetModuleHandle("C:\\WINDOWS\\PenWin.DLL"), pen);
    EXPECT_EQ(GetModuleHandle("KEYBOARD"), 0);
    EXPECT_EQ(GetProcAddress(pen, "registerpenapp"), RegisterPenApp);
    EXPECT_EQ(GetProcAddress(pen, MAKEINTRESOURCE(7)), Other);
    EXPECT_EQ(GetProcAddress(pen, MAKEINTRESOURCE(2)), nullptr);
    EXPECT_EQ(GetProcAddress(pen, "Missing"), nullptr);
    // Too short for the path: the result is the 7 characters that fit beside the NUL.
    char path[8];
    EXPECT_EQ(GetModuleFileName(pen, path, sizeof path), 7);
    EXPECT_EQ(path[0], '/');
    modules.Unload(pen);
    EXPECT_EQ(modules.Image(pen), nullptr);
    EXPECT_EQ(GetProcAddress(pen, "RegisterPenApp"), nullptr);
    EXPECT_EQ(reports.back().rfind("GetProcAddress: invalid handle", 0), 0u);
}

TEST_F(ModuleTest, PenModuleIsAbsentUntilInstalledAndItsEntryCanBeCalled) {
    EXPECT_EQ(modules.PenModule(), 0);
    HMODULE pen = modules.Load(kPenImage);
    modules.SetPenModule(pen);
    FARPROC proc = GetProcAddress(modules.PenModule(), "RegisterPenApp");
    ASSERT_NE(proc, nullptr);
    penCalls = 0;
    proc();
    EXPECT_EQ(penCalls, 1);
    modules.Unload(pen);
    EXPECT_EQ(modules.PenModule(), 0);
}

TEST_F(ModuleTest, ModuleZeroIsTheTasksOwn) {
    HMODULE task = modules.Load(kAppImage);
    HMODULE pen = modules.Load(kPenImage);
    EXPECT_EQ(modules.TaskModule(), task);
    EXPECT_EQ(GetProcAddress(0, "ScreenSaverProc"), Other);
    // The shell looks the pen entry up in module 0 when no pen extension is installed.
    std::size_t reported = reports.size();
    // PenModule() is 0 here because loading alone does not install the pen image, so the search
    // goes to the task's module. A missing name gives null without a report, unlike a bad handle.
    EXPECT_EQ(GetProcAddress(static_cast<HMODULE>(modules.PenModule()), "RegisterPenApp"), nullptr);
    EXPECT_EQ(reports.size(), reported);
    modules.Unload(pen);
    modules.Unload(task);
    EXPECT_EQ(GetProcAddress(0, "ScreenSaverProc"), nullptr);
}

TEST_F(ModuleTest, ProcInstanceLeakIsListedAndStrayFreeReported) {
    HINSTANCE instance = modules.Load(kAppImage);
    FARPROC first = MakeProcInstance(Other, instance);
    // Both calls give back the procedure's own address, so instances are tracked by count: two
    // made, one freed, one listed.
    FARPROC second = MakeProcInstance(Other, instance);
    EXPECT_EQ(first, Other);
    EXPECT_EQ(second, Other);
    FreeProcInstance(first);
    auto live = platform.system().LiveObjects();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_NE(live[0].find("procedure instance"), std::string::npos);
    FreeProcInstance(second);
    EXPECT_TRUE(platform.system().LiveObjects().empty());
    FreeProcInstance(second);
    EXPECT_NE(reports.back().find("FreeProcInstance"), std::string::npos);
    EXPECT_EQ(MakeProcInstance(Other, 0), nullptr);
    modules.Unload(instance);
}

}  // namespace
