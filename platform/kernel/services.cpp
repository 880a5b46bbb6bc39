// The kernel's services to USER and GDI, served by the running System's kernel.
#include "kernel/services.h"

#include "kernel/kernel_state.h"

namespace w16::kernel {

void ReportInvalidHandle(const char* function, WORD handle) {
    TheKernel().debug().InvalidHandle(function, handle);
}

void ReportMisuse(std::string message) {
    TheKernel().debug().Report(std::move(message));
}

void TraceLine(std::string_view event) {
    TheKernel().trace().Line(event);
}

Clock& PlatformClock() {
    return TheKernel().clock();
}

const ModuleImage* ModuleImageOf(HMODULE module) {
    return TheKernel().modules().Image(module);
}

HMODULE PenModule() {
    return TheKernel().modules().PenModule();
}

void MoveUnlockedBlocks() {
    TheKernel().memory().MoveUnlockedBlocks();
}

}  // namespace w16::kernel
