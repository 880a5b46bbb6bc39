// Task start-up: a fresh platform, the module's instance, the command line, WINMAIN.
#include "task.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "display/display.h"
#include "kernel/host_file.h"
#include "kernel/icon_image.h"
#include "kernel/kernel_state.h"
#include "kernel/services.h"
#include "start_options.h"
#include "system.h"
#include "user/user.h"

namespace w16 {
namespace {

// The program's own icon among its resources, as a saver's module has it; a module without
// one gets the window system's default icon.
constexpr WORD kProgramIconId = 100;

// The program's title and icon. Whether it runs full screen is the driver's to learn from
// the windows it makes (a running saver's covers the screen), not the command line's.
display::ScreenRequest RequestFor(const kernel::ModuleImage& image) {
    display::ScreenRequest request;
    std::string description = image.description ? image.description : "";
    request.title = description.empty() ? std::string(image.name ? image.name : "") : description;
    if (std::optional<kernel::IconImage> icon = kernel::DecodeGroupIcon(image, kProgramIconId))
        request.icon = display::Picture{icon->width, icon->height, std::move(icon->pixels)};
    return request;
}

// The lock's name says what a copy runs on: the module, the X display and the host's
// window, so that savers on two displays, or a preview beside a full-screen saver, are
// not one another's previous instance. A standalone run on no display keeps the bare
// module name. Only file-name-safe characters of the display name are kept.
std::string LockName(const char* moduleName, const std::string& display,
                     const std::optional<HostWindow>& host) {
    std::string name = moduleName && *moduleName ? moduleName : "TASK";
    if (!display.empty()) {
        name += '@';
        for (char c : display)
            name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-'
                        ? c
                        : '_';
    }
    if (host) {
        char window[24];
        std::snprintf(window, sizeof window, "#%#lx", host->id);
        name += host->root ? std::string("#root") : std::string(window);
    }
    return name;
}

// The per-user lock that tells whether another copy of a module runs on the same target:
// an exclusive flock on <runtime directory>/<LockName>.lock, held for the whole run. The
// lock goes with the process, so a copy that crashed never blocks the next one. Without a
// runtime directory that is safe from other users (settings.h) there is no lock, and the
// copy runs as the only one: a lock another user could hold would stop every copy.
class InstanceLock {
  public:
    InstanceLock(const std::string& runtimeDir, const std::string& name) {
        if (runtimeDir.empty())
            return;
        ::mkdir(runtimeDir.c_str(), 0700);
        std::string path = runtimeDir + "/" + name + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            // Without a lock file the copy runs as the only one: refusing to start would
            // be worse than a second saver.
            std::fprintf(stderr, "w16: cannot open the instance lock '%s': %s\n", path.c_str(),
                         std::strerror(errno));
            return;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
            otherCopyRuns_ = errno == EWOULDBLOCK;
    }
    ~InstanceLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool otherCopyRuns() const { return otherCopyRuns_; }

  private:
    int fd_ = -1;
    bool otherCopyRuns_ = false;
};

// The status of a run that a signal ended, as a shell reports a process the signal killed.
int SignalStatus(int signal) {
    return 128 + signal;
}

// Ends the process by the signal at once, from any thread, as soon as no file is being
// replaced.
[[noreturn]] void DieAtOnce(int signal) {
    kernel::StopFileWrites();
    DieBy(signal);
    _exit(SignalStatus(signal));  // where the signal would not end the process
}

// SIGTERM, SIGINT or SIGHUP during the run: a thread of its own takes the signal (blocked
// everywhere else) and asks the driver to end the task, which wakes a Wait that sleeps. The
// program's thread never runs code from a signal handler. The first such signal is kept,
// so that the process can die by it once the display is given back. Before there is a
// driver to ask (a start that waits on a display, or on anything else) the process dies
// by it at once: nothing of the program has run yet, and no file is being replaced then.
// A signal that the process was started with ignored (nohup, a background job) is
// discarded by the system and stays ignored.
class TerminateWatcher {
  public:
    TerminateWatcher() {
        sigemptyset(&terms_);
        for (int term : kTerminatingSignals) sigaddset(&terms_, term);
        pthread_sigmask(SIG_BLOCK, &terms_, &previous_);
        thread_ = std::thread([this] { Watch(); });
    }
    ~TerminateWatcher() {
        stopping_ = true;
        pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    TerminateWatcher(const TerminateWatcher&) = delete;
    TerminateWatcher& operator=(const TerminateWatcher&) = delete;

    // The driver to tell, for as long as the returned guard lives.
    auto Watch(display::Driver& driver) {
        SetDriver(&driver);
        auto forget = [this](TerminateWatcher*) { SetDriver(nullptr); };
        return std::unique_ptr<TerminateWatcher, decltype(forget)>(this, forget);
    }

    // The signal that ended the run; 0 when none came.
    int caught() {
        std::lock_guard hold(mutex_);
        return caught_;
    }

  private:
    static constexpr int kTerminatingSignals[] = {SIGTERM, SIGINT, SIGHUP};

    void SetDriver(display::Driver* driver) {
        std::lock_guard hold(mutex_);
        driver_ = driver;
        starting_ = false;
        if (caught_ && driver_)
            driver_->RequestTerminate();
    }

    void Watch() {
        int signal = 0;
        while (sigwait(&terms_, &signal) == 0 && !stopping_) {
            std::lock_guard hold(mutex_);
            if (!caught_)
                caught_ = signal;
            if (driver_)
                driver_->RequestTerminate();
            else if (starting_)
                DieAtOnce(signal);
        }
    }

    sigset_t terms_;
    sigset_t previous_;
    std::atomic<bool> stopping_ = false;
    std::mutex mutex_;
    int caught_ = 0;
    bool starting_ = true;  // until the driver is known
    display::Driver* driver_ = nullptr;
    std::thread thread_;
};

// The status of a run that could not start: no display, a malformed input script, a
// module that cannot be loaded. Distinct from every status a program returns here.
constexpr int kStartFailedStatus = 2;

int StartFailed(const std::string& error) {
    std::fprintf(stderr, "w16: %s\n", error.c_str());
    return kStartFailedStatus;
}

// What --help and --version print, on stdout.
int Tell(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

void WriteSnapshot(System& system, const std::string& path) {
    if (path.empty())
        return;
    // The picture is of the whole screen, the desktop under the program's windows too.
    system.display().screen().ReadLateStart();
    std::string error;
    if (!display::WritePng(system.display().screen(), path, &error)) {
        std::fprintf(stderr, "w16: W16_SNAPSHOT: cannot write '%s': %s\n", path.c_str(),
                     error.c_str());
    }
}

}  // namespace

int RunTask(const Settings& environment, const kernel::ModuleImage& image, WinMainProc winMain,
            const std::vector<std::string>& arguments, const std::string& program,
            int* endingSignal) {
    StartOptions options = ReadStartOptions(arguments, environment.hostWindowVariable);
    std::string name = !program.empty() ? program : image.name ? image.name : "";
    switch (options.action) {
        case StartOptions::Action::Help:
            return Tell(Usage(name));
        case StartOptions::Action::Version:
            return Tell(name + " " + GRALLIX_VERSION + "\n");
        case StartOptions::Action::Refuse:
            return StartFailed(options.error);
        case StartOptions::Action::Run:
            break;
    }
    Settings settings = environment;
    settings.host = options.host;
    settings.profileOverrides = SaverOverrides(options, image.description ? image.description : "");
    // Blocks of a screen's size (the screen, the desktop's copy, a saved scene) are mapped
    // on their own and given back when freed: the allocator would otherwise keep them in
    // the heap once the first such block is freed, and the process would keep their pages.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    TerminateWatcher watcher;
    std::string& commandLine = options.commandLine;
    System system(settings, display::CreateDriver, RequestFor(image));
    if (!system.display().ok())
        return StartFailed(system.display().error());
    auto watching = watcher.Watch(*system.display().driver());
    HINSTANCE instance = system.kernel().modules().Load(image);
    if (!instance)
        return StartFailed(std::string("cannot load the module ") + image.name);
    InstanceLock lock(settings.runtimeDir, LockName(image.name, settings.xDisplay, settings.host));
    // The other copy's instance: every copy loads its module as the same first handle.
    HINSTANCE previous = lock.otherCopyRuns() ? instance : 0;
    int status;
    try {
        status = winMain(instance, previous, commandLine.data(), SW_SHOWNORMAL);
    } catch (const kernel::TaskEnded& ended) {
        system.SkipExitReport();
        status = ended.status;
    }
    WriteSnapshot(system, settings.snapshot);
    system.kernel().modules().Unload(instance);
    if (int signal = watcher.caught()) {
        status = SignalStatus(signal);
        if (endingSignal)
            *endingSignal = signal;
    }
    return status;
}

void DieBy(int signal) {
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
}

}  // namespace w16
