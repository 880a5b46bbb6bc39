// Loaded modules and procedure instances: the kernel's internal interface to them.
//
// A module is loaded from its ModuleImage; its handle is also its instance handle (one
// instance a module here). The image stays owned by whoever made it and must outlive the
// module. GetModuleHandle, GetModuleFileName and GetProcAddress look modules up here, the
// resource functions read their images through Image(), and USER's SM_PENWINDOWS metric
// is PenModule(): 0 unless a pen module was installed with SetPenModule.
//
// Procedure instances are the procedures themselves (the host needs no thunk to load a
// data segment), but each MakeProcInstance is counted per procedure, so that one never
// freed shows in ReportLive and a FreeProcInstance of one never made is reported.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/handle_table.h"
#include "kernel/module_image.h"

namespace w16::kernel {

class Debug;

class Modules {
  public:
    explicit Modules(Debug& debug);
    ~Modules();

    HMODULE Load(const ModuleImage& image);          // module == instance handle here; 0 when full
    const ModuleImage* Image(HMODULE module) const;  // null when not a live module
    void Unload(HMODULE module);
    HMODULE PenModule() const { return penModule_; }  // 0 unless a pen module was installed
    void SetPenModule(HMODULE module) { penModule_ = module; }

    // The live module of that name (case ignored; a directory and extension are ignored
    // too), or 0.
    HMODULE Find(std::string_view name) const;
    // The exported procedure with that ordinal or name (case ignored), or null. Module 0
    // is the task's own module, as on the real system.
    FARPROC Export(HMODULE module, LPCSTR procName) const;
    // The task's own module: the first one loaded (task start-up loads it before any
    // other), while it lives; 0 otherwise.
    HMODULE TaskModule() const { return Image(taskModule_) ? taskModule_ : 0; }

    FARPROC MakeInstance(FARPROC proc, HINSTANCE instance);
    void FreeInstance(FARPROC proc);

    void ReportLive(std::vector<std::string>& lines) const;

  private:
    struct Module {
        const ModuleImage* image;
    };
    Debug& debug_;
    HandleTable<Module> modules_{HandleKind::Module};
    HMODULE penModule_ = 0;
    HMODULE taskModule_ = 0;
    std::map<FARPROC, std::size_t> instances_;  // procedure -> instances made, not yet freed
};

}  // namespace w16::kernel
