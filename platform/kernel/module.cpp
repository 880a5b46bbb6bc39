// Modules, exported procedures and procedure instances.
#include "kernel/module.h"

#include <unistd.h>

#include <cstdio>

#include "kernel/ansi.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "kernel/text_copy.h"

namespace w16::kernel {
namespace {

// "C:\WINDOWS\GRLX.EXE" or "grlx.exe" name the module GRLX.
std::string_view BaseName(std::string_view name) {
    // A colon ends a directory too, so "C:GRLX.EXE" gives GRLX. The path goes first, so that a dot
    // in a directory name cannot cut the result.
    auto slash = name.find_last_of("/\\:");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Cuts at the first dot, not the last: "a.b.exe" becomes "a".
    auto dot = name.find('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return name;
}

// Every module is linked into the running executable, so that is every module's file.
std::string ExecutablePath() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the string is built from the length. A failure, -1,
    // gives an empty path.
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string Describe(FARPROC proc) {
    char text[64];
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void*>(proc));
    return text;
}

}  // namespace

Modules::Modules(Debug& debug) : debug_(debug) {}

Modules::~Modules() = default;

// Keeps only the image's address, so the image must outlive the module. The first module loaded
// becomes the task's own.
HMODULE Modules::Load(const ModuleImage& image) {
    HMODULE module = modules_.Add(std::make_unique<Module>(Module{&image}));
    if (!taskModule_)
        taskModule_ = module;
    return module;
}

const ModuleImage* Modules::Image(HMODULE module) const {
    const Module* found = modules_.Find(module);
    return found ? found->image : nullptr;
}

void Modules::Unload(HMODULE module) {
    if (!modules_.Remove(module)) {
        debug_.InvalidHandle("FreeModule", module);
        return;
    }
    // Cleared so that it does not go on naming a module that is gone.
    if (penModule_ == module)
        penModule_ = 0;
}

HMODULE Modules::Find(std::string_view name) const {
    name = BaseName(name);
    HMODULE result = 0;
    modules_.ForEach([&](WORD handle, const Module& module) {
        // ForEach cannot be stopped early, so testing `result` makes the first match in slot order
        // win.
        if (!result && EqualNoCase(module.image->name, name))
            result = handle;
    });
    return result;
}

// Module 0 stands for the task's module. An unknown handle is reported, while a missing procedure
// quietly gives null.
FARPROC Modules::Export(HMODULE module, LPCSTR procName) const {
    const ModuleImage* image = Image(module ? module : TaskModule());
    if (!image) {
        debug_.InvalidHandle("GetProcAddress", module);
        return nullptr;
    }
    // Must come before the ordinal test, which would take null for ordinal 0.
    if (!procName)
        return nullptr;
    bool byOrdinal = IS_INTRESOURCE(procName);
    // Meaningful only for an ordinal; for a name it is just the low bits of a pointer and goes
    // unused.
    WORD ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(procName));
    for (const ExportEntry& entry : image->exports) {
        bool match =
            byOrdinal ? entry.ordinal == ordinal : entry.name && EqualNoCase(entry.name, procName);
        if (match)
            return entry.procedure;
    }
    return nullptr;
}

// Returns the procedure itself, as no thunk is needed here; only a count is kept. It is kept per
// procedure, not per instance handle, so making one twice calls for two frees.
FARPROC Modules::MakeInstance(FARPROC proc, HINSTANCE instance) {
    if (!Image(instance)) {
        debug_.InvalidHandle("MakeProcInstance", instance);
        return nullptr;
    }
    if (!proc) {
        debug_.Report("MakeProcInstance: null procedure");
        return nullptr;
    }
    ++instances_[proc];
    return proc;
}

void Modules::FreeInstance(FARPROC proc) {
    auto found = instances_.find(proc);
    if (found == instances_.end()) {
        debug_.Report("FreeProcInstance: " + Describe(proc) + " is not a procedure instance");
        return;
    }
    // Erasing at 0 keeps ReportLive to what is still owed, and makes one free too many show up as
    // an unknown instance.
    if (--found->second == 0)
        instances_.erase(found);
}

void Modules::ReportLive(std::vector<std::string>& lines) const {
    for (const auto& [proc, count] : instances_) {
        lines.push_back("procedure instance " + Describe(proc) + " (" + std::to_string(count) +
                        " not freed)");
    }
}

}  // namespace w16::kernel

using w16::kernel::TheKernel;

HMODULE WINAPI GetModuleHandle(LPCSTR lpszModuleName) {
    // Tested here because Find takes a string_view, which cannot be built from null.
    if (!lpszModuleName)
        return 0;
    return TheKernel().modules().Find(lpszModuleName);
}

int WINAPI GetModuleFileName(HINSTANCE hinst, LPSTR lpszFilename, int cbFileName) {
    if (!TheKernel().modules().Image(hinst)) {
        TheKernel().debug().InvalidHandle("GetModuleFileName", hinst);
        return 0;
    }
    // Refused before the cast below, which would turn -1 into a huge buffer size.
    if (cbFileName <= 0)
        return 0;
    return static_cast<int>(w16::kernel::CopyCut(w16::kernel::ExecutablePath(), lpszFilename,
                                                 static_cast<std::size_t>(cbFileName)));
}

FARPROC WINAPI GetProcAddress(HINSTANCE hinst, LPCSTR lpszProcName) {
    return TheKernel().modules().Export(hinst, lpszProcName);
}

FARPROC WINAPI MakeProcInstance(FARPROC lpProc, HINSTANCE hinst) {
    return TheKernel().modules().MakeInstance(lpProc, hinst);
}

void WINAPI FreeProcInstance(FARPROC lpProc) {
    TheKernel().modules().FreeInstance(lpProc);
}
