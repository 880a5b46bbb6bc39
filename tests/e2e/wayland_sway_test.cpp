// The real `grallix` under a real compositor: headless sway 1.7, which offers no session
// lock. The saver covers both outputs full screen with the animal on the first, a typed key
// ends it, and it says once that nothing is locked; the configure dialog and the dialog it
// opens float at their own sizes; swayidle starts the saver. Sway refuses root: run as root,
// the test makes a user of its own for the session and removes it afterwards.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "e2e/saver_run.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using w16test::Eventually;

// A parsed JSON value, as swaymsg prints them: enough of JSON to walk sway's tree.
class Json {
  public:
    static std::optional<Json> Parse(std::string_view text) {
        Json value;
        std::size_t at = 0;
        if (!value.Read(text, at))
            return std::nullopt;
        return value;
    }

    // A member of an object; null where there is none.
    const Json& operator[](std::string_view key) const {
        static const Json kNull;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == key)
                return items_[i];
        }
        return kNull;
    }
    // The elements of an array (or an object's values).
    const std::vector<Json>& items() const { return items_; }
    const std::string& text() const { return text_; }
    int number() const { return static_cast<int>(number_); }
    bool truth() const { return truth_; }

  private:
    static void SkipSpace(std::string_view s, std::size_t& at) {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    }

    static bool ReadString(std::string_view s, std::size_t& at, std::string& out) {
        if (at >= s.size() || s[at] != '"')
            return false;
        for (++at; at < s.size(); ++at) {
            char c = s[at];
            if (c == '"') {
                ++at;
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++at >= s.size())
                return false;
            switch (s[at]) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (at + 4 >= s.size())
                        return false;
                    unsigned code = std::stoul(std::string(s.substr(at + 1, 4)), nullptr, 16);
                    at += 4;
                    // Only the titles carry such characters; a UTF-8 byte sequence of the
                    // code point keeps them readable.
                    if (code < 0x80) {
                        out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        out += static_cast<char>(0xC0 | code >> 6);
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | code >> 12);
                        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default:
                    out += s[at];
            }
        }
        return false;
    }

    bool Read(std::string_view s, std::size_t& at) {
        SkipSpace(s, at);
        if (at >= s.size())
            return false;
        char c = s[at];
        if (c == '{' || c == '[') {
            bool object = c == '{';
            SkipSpace(s, ++at);
            if (at < s.size() && s[at] == (object ? '}' : ']')) {
                ++at;
                return true;
            }
            for (;;) {
                if (object) {
                    SkipSpace(s, at);
                    std::string key;
                    if (!ReadString(s, at, key))
                        return false;
                    SkipSpace(s, at);
                    if (at >= s.size() || s[at++] != ':')
                        return false;
                    keys_.push_back(std::move(key));
                }
                Json item;
                if (!item.Read(s, at))
                    return false;
                items_.push_back(std::move(item));
                SkipSpace(s, at);
                if (at >= s.size())
                    return false;
                if (s[at] == ',') {
                    ++at;
                    continue;
                }
                return s[at++] == (object ? '}' : ']');
            }
        }
        if (c == '"')
            return ReadString(s, at, text_);
        for (std::string_view word : {"true", "false", "null"}) {
            if (s.substr(at, word.size()) == word) {
                truth_ = word == "true";
                at += word.size();
                return true;
            }
        }
        const char* begin = s.data() + at;
        char* end = nullptr;
        number_ = std::strtod(begin, &end);
        if (end == begin)
            return false;
        at += static_cast<std::size_t>(end - begin);
        return true;
    }

    std::vector<std::string> keys_;
    std::vector<Json> items_;
    std::string text_;
    double number_ = 0;
    bool truth_ = false;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* out) {
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

Rect RectOf(const Json& rect) {
    return Rect{rect["x"].number(), rect["y"].number(), rect["width"].number(),
                rect["height"].number()};
}

// A window of sway's tree: which kind of container holds it, where, and on which output.
struct SwayWindow {
    std::string type;  // "con" (tiled or full screen) or "floating_con"
    std::string title, appId, output;
    Rect rect;
    bool fullscreen = false;
};

// A screenshot of grim's, of one output.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Grim's binary PPM (P6, 8 bits a channel).
std::optional<Shot> ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Shot shot;
    in >> magic >> shot.width >> shot.height >> maximum;
    if (!in || magic != "P6" || maximum != 255 || shot.width <= 0 || shot.height <= 0)
        return std::nullopt;
    in.get();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(shot.width) * shot.height * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    shot.pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] =
            uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return shot;
}

void WriteShot(const Shot& shot, const std::string& name) {
    w16::display::Screen screen(shot.width, shot.height, 0);
    std::copy(shot.pixels.begin(), shot.pixels.end(), screen.Pixels().begin());
    w16::display::WritePng(screen, w16test::PicturePath(name));
}

// The programs the session needs, all in /usr/bin as Debian installs them.
constexpr const char* kTools[] = {"sway", "swaymsg", "grim", "wtype", "swayidle"};

// The outputs: the first made by the headless backend at start, the second by
// `swaymsg create_output`; each given its size by the configuration.
constexpr Rect kFirst{0, 0, 1024, 768};
constexpr Rect kSecond{1024, 0, 800, 600};
constexpr const char* kConfig =
    "output HEADLESS-1 mode 1024x768 position 0 0\n"
    "output HEADLESS-2 mode 800x600 position 1024 0\n";

// A headless sway session of the test's own: the user it runs as (made for it when the test
// runs as root, which sway refuses), a private runtime directory, a copy of the program
// where that user can run it, and the commands of the session run as that user.
class SwaySession : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : kTools) {
            if (access((std::string("/usr/bin/") + tool).c_str(), X_OK) == 0)
                continue;
            if (w16test::XServer::MayBeMissing())
                GTEST_SKIP() << tool << " is not installed (scripts/deps --test installs it)";
            FAIL() << tool << " is not installed: scripts/deps --test installs it (set "
                   << "GRALLIX_ALLOW_NO_XVFB=1 to skip)";
        }
        ASSERT_NO_FATAL_FAILURE(MakeUser());
        ASSERT_NO_FATAL_FAILURE(MakeDirectories());
        ASSERT_NO_FATAL_FAILURE(StartSway());
    }

    void TearDown() override {
        EndOurPrograms();
        for (pid_t pid : children_) Stop(pid);
        if (!user_.empty()) {
            // Whatever still runs as the session's own user (a saver swayidle started) goes
            // before the user does.
            RunAsUser([] { kill(-1, SIGKILL); });
            RunCommand({"/usr/sbin/userdel", user_});
        }
        std::error_code ignored;
        if (!runtime_.empty())
            fs::remove_all(runtime_, ignored);
        if (!programDir_.empty())
            fs::remove_all(programDir_, ignored);
    }

    // As root, a system user of the test's own, without a home or a shell of its own; else
    // the one running the test.
    void MakeUser() {
        uid_ = getuid();
        gid_ = getgid();
        if (uid_ != 0)
            return;
        std::string name = "grallix-sway-" + std::to_string(getpid());
        ASSERT_EQ(RunCommand({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home",
                              "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", name}),
                  0)
            << "useradd " << name;
        user_ = name;
        passwd* entry = getpwnam(name.c_str());
        ASSERT_NE(entry, nullptr);
        uid_ = entry->pw_uid;
        gid_ = entry->pw_gid;
    }

    // The runtime directory (mode 0700, the user's), the configuration and the Windows
    // directory in it; the program copied where the user can enter (the checkout may be in
    // a private home such as /root).
    void MakeDirectories() {
        char runtime[] = "/tmp/grallix-sway-XXXXXX";
        ASSERT_NE(mkdtemp(runtime), nullptr);
        runtime_ = runtime;
        char program[] = "/tmp/grallix-program-XXXXXX";
        ASSERT_NE(mkdtemp(program), nullptr);
        programDir_ = program;
        ASSERT_EQ(chmod(program, 0755), 0);
        binary_ = programDir_ + "/grallix";
        fs::copy_file(std::string(GRALLIX_BINARY_DIR) + "/grallix", binary_);
        ASSERT_EQ(chmod(binary_.c_str(), 0755), 0);
        windir_ = runtime_ + "/windows";
        ASSERT_EQ(mkdir(windir_.c_str(), 0700), 0);
        std::ofstream(runtime_ + "/sway.conf") << kConfig;
        std::ofstream(windir_ + "/control.ini") << "[Screen Saver.Grallix]\nClear=1\n";
        for (const std::string& path :
             {windir_ + "/control.ini", runtime_ + "/sway.conf", windir_, runtime_}) {
            ASSERT_EQ(chown(path.c_str(), uid_, gid_), 0) << path;
        }
        ASSERT_EQ(chmod(runtime_.c_str(), 0700), 0);
    }

    // Sway on the headless backend with pixman's renderer; ready once its IPC answers.
    void StartSway() {
        Spawn({"/usr/bin/sway", "-c", runtime_ + "/sway.conf"}, runtime_ + "/sway.log");
        ASSERT_TRUE(Eventually(
            [&] {
                FindSockets();
                return !swaySocket_.empty() && !waylandDisplay_.empty() &&
                       Swaymsg({"-t", "get_version"}).has_value();
            },
            20s))
            << "sway does not start:\n"
            << Read(runtime_ + "/sway.log");
    }

    void FindSockets() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(runtime_, error)) {
            std::string name = entry.path().filename();
            if (!entry.is_socket())
                continue;
            if (name.starts_with("sway-ipc."))
                swaySocket_ = entry.path();
            else if (name.starts_with("wayland-"))
                waylandDisplay_ = name;
        }
    }

    // The environment of the session's programs: the session's variables alone (and the
    // sanitizers' options of the test run).
    std::vector<std::string> Environment() const {
        std::vector<std::string> env{"PATH=/usr/bin:/bin",          "HOME=" + runtime_,
                                     "XDG_RUNTIME_DIR=" + runtime_, "WINDIR=" + windir_,
                                     "WLR_BACKENDS=headless",       "WLR_RENDERER=pixman",
                                     "WLR_LIBINPUT_NO_DEVICES=1"};
        if (!waylandDisplay_.empty())
            env.push_back("WAYLAND_DISPLAY=" + waylandDisplay_);
        if (!swaySocket_.empty())
            env.push_back("SWAYSOCK=" + swaySocket_);
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        }
        return env;
    }

    // In a child: becomes the session's user (the test's own where it is not root), then
    // does `then`. The parent's end takes the child along.
    template <typename F>
    pid_t ForkAsUser(F then) {
        pid_t pid = fork();
        if (pid != 0)
            return pid;
        if (!user_.empty() &&
            (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0))
            _exit(126);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        then();
        _exit(0);
    }

    void RunAsUser(std::function<void()> then) {
        pid_t pid = ForkAsUser(then);
        if (pid > 0)
            w16test::ExitStatus(pid, 10s);
    }

    // Starts `argv` as the session's user, its output (both streams) to `log`.
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
        std::vector<std::string> env = Environment();
        pid_t pid = ForkAsUser([&] { Exec(argv, env, log); });
        if (pid > 0)
            children_.push_back(pid);
        return pid;
    }

    static void Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& log) {
        if (chdir("/tmp") != 0)
            _exit(126);
        std::freopen(log.c_str(), "w", stdout);
        dup2(fileno(stdout), STDERR_FILENO);
        std::vector<char*> args, vars;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
        args.push_back(nullptr);
        vars.push_back(nullptr);
        execve(args[0], args.data(), vars.data());
        _exit(127);
    }

    // Runs a command of the session to its end (at most 20 s); its exit status and what it
    // printed, or nothing where it failed.
    std::optional<std::string> Run(const std::vector<std::string>& argv) {
        std::string log = runtime_ + "/command." + std::to_string(++commands_);
        std::vector<std::string> env = Environment();
        pid_t pid = ForkAsUser([&] { Exec(argv, env, log); });
        std::optional<int> status = w16test::ExitStatus(pid, 20s);
        if (!status) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::string output = Read(log);
        unlink(log.c_str());
        if (status != 0)
            return std::nullopt;
        return output;
    }

    std::optional<std::string> Swaymsg(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/usr/bin/swaymsg");
        return Run(arguments);
    }

    // A command of the test's own (useradd, userdel), as root; its exit status.
    static int RunCommand(const std::vector<std::string>& argv) {
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execv(args[0], args.data());
            _exit(127);
        }
        return w16test::ExitStatus(pid, 30s).value_or(-1);
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Grallix's windows in sway's tree now.
    std::vector<SwayWindow> Windows() {
        std::vector<SwayWindow> found;
        auto tree = Swaymsg({"-r", "-t", "get_tree"});
        if (!tree)
            return found;
        auto root = Json::Parse(*tree);
        if (!root)
            return found;
        std::function<void(const Json&, const std::string&)> walk = [&](const Json& node,
                                                                        std::string output) {
            if (node["type"].text() == "output")
                output = node["name"].text();
            if (node["app_id"].text() == "grallix") {
                found.push_back(SwayWindow{node["type"].text(), node["name"].text(),
                                           node["app_id"].text(), output, RectOf(node["rect"]),
                                           node["fullscreen_mode"].number() == 1});
            }
            for (const char* children : {"nodes", "floating_nodes"})
                for (const Json& child : node[children].items()) walk(child, output);
        };
        walk(*root, "");
        return found;
    }

    // What an output shows now.
    std::optional<Shot> Screenshot(const std::string& output) {
        std::string path = runtime_ + "/shot.ppm";
        if (!Run({"/usr/bin/grim", "-t", "ppm", "-o", output, path}))
            return std::nullopt;
        auto shot = ReadPpm(path);
        unlink(path.c_str());
        return shot;
    }

    // Types with wtype: it needs a moment for the compositor to take its keymap before the
    // first key, which its own pause gives.
    void Type(const std::vector<std::string>& keys) {
        std::vector<std::string> argv{"/usr/bin/wtype", "-s", "500"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        ASSERT_TRUE(Run(argv)) << "wtype";
    }

    // The processes of the program's copy that run now (one swayidle started among them).
    std::vector<pid_t> OurPrograms() {
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code unreadable;
            fs::path exe = fs::read_symlink(entry.path() / "exe", unreadable);
            if (!unreadable && exe == binary_)
                found.push_back(std::stoi(name));
        }
        return found;
    }

    void EndOurPrograms() {
        if (binary_.empty())
            return;
        for (pid_t pid : OurPrograms()) kill(pid, SIGKILL);
        Eventually([&] { return OurPrograms().empty(); }, 10s);
    }

    // Ends a program the test started: SIGTERM, then SIGKILL where it does not end.
    void Stop(pid_t pid) {
        kill(pid, SIGTERM);
        if (!w16test::ExitStatus(pid, 10s)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::erase(children_, pid);
    }

    bool TwoOutputs() {
        auto outputs = Swaymsg({"-r", "-t", "get_outputs"});
        auto parsed = outputs ? Json::Parse(*outputs) : std::nullopt;
        if (!parsed)
            return false;
        std::vector<Rect> rects;
        for (const Json& output : parsed->items()) {
            if (output["active"].truth())
                rects.push_back(RectOf(output["rect"]));
        }
        return rects == std::vector<Rect>{kFirst, kSecond};
    }

    std::string user_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string runtime_, programDir_, binary_, windir_;
    std::string swaySocket_, waylandDisplay_;
    std::vector<pid_t> children_;
    int commands_ = 0;
};

// The animal on a cleared screen: enough pixels besides black, all within a box of the
// animal's size (no dialog, no stripe of another picture).
bool ShowsTheAnimal(const Shot& shot) {
    int count = 0, left = shot.width, right = 0, top = shot.height, bottom = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.At(x, y) == 0)
                continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    return count > 2000 && right - left < 400 && bottom - top < 400;
}

bool AllBlack(const Shot& shot) {
    return std::all_of(shot.pixels.begin(), shot.pixels.end(), [](uint32_t p) { return p == 0; });
}

TEST_F(SwaySession, TheSaverCoversBothOutputsAKeyEndsItAndItSaysOnceThatNothingLocks) {
    ASSERT_TRUE(Swaymsg({"create_output"}));
    ASSERT_TRUE(Eventually([&] { return TwoOutputs(); }, 10s)) << "the second output";
    std::string errors = runtime_ + "/saver.log";
    pid_t saver = Spawn({binary_, "/s"}, errors);

    ASSERT_TRUE(Eventually(
        [&] {
            auto windows = Windows();
            return windows.size() == 2 &&
                   std::all_of(
                       windows.begin(), windows.end(),
                       [](const SwayWindow& w) { return w.fullscreen && w.type == "con"; }) &&
                   std::any_of(windows.begin(), windows.end(),
                               [](const SwayWindow& w) {
                                   return w.output == "HEADLESS-1" && w.rect == kFirst;
                               }) &&
                   std::any_of(windows.begin(), windows.end(), [](const SwayWindow& w) {
                       return w.output == "HEADLESS-2" && w.rect == kSecond;
                   });
        },
        10s))
        << "the saver is full screen on each output:\n"
        << Read(errors);
    std::optional<Shot> first, second;
    EXPECT_TRUE(Eventually(
        [&] {
            first = Screenshot("HEADLESS-1");
            return first && ShowsTheAnimal(*first);
        },
        10s))
        << "the animal walks on the first output";
    EXPECT_TRUE(Eventually(
        [&] {
            second = Screenshot("HEADLESS-2");
            return second && AllBlack(*second);
        },
        10s))
        << "the second output is black";
    if (first)
        WriteShot(*first, "sway_saver_first_output");
    if (second)
        WriteShot(*second, "sway_saver_second_output");

    Type({"a"});
    EXPECT_EQ(w16test::ExitStatus(saver, 10s), 0) << Read(errors);
    std::erase(children_, saver);
    std::string said = Read(errors);
    const std::string kWarning = "offers no session lock";
    auto at = said.find(kWarning);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(kWarning, at + 1), std::string::npos) << "said once:\n" << said;
}

// The status of a configure run: TRUE once the dialog has run.
constexpr int kConfigured = 1;

// Whether the active dialog drawn fills the window sway gives it: its frame (a black line,
// then the active colour) at the window's edges on every side.
constexpr uint32_t kActiveFrame = 0x000080;

bool FillsItsWindow(const Shot& shot, const SwayWindow& window) {
    const Rect& r = window.rect;
    if (r.x < 1 || r.y < 1 || r.x + r.width >= shot.width || r.y + r.height >= shot.height)
        return false;
    struct Edge {
        int x, y, dx, dy;  // the edge's middle, and the step inwards
    };
    const Edge kEdges[] = {{r.x, r.y + r.height / 2, 1, 0},
                           {r.x + r.width - 1, r.y + r.height / 2, -1, 0},
                           {r.x + r.width / 2, r.y, 0, 1},
                           {r.x + r.width / 2, r.y + r.height - 1, 0, -1}};
    return std::all_of(std::begin(kEdges), std::end(kEdges), [&](const Edge& e) {
        return shot.At(e.x, e.y) == 0 && shot.At(e.x + e.dx, e.y + e.dy) == kActiveFrame;
    });
}

// Nothing of the dialog outside its window: the desktop just beyond each edge.
bool DesktopAround(const Shot& shot, const SwayWindow& window) {
    const Rect& r = window.rect;
    uint32_t desktop = shot.At(0, 0);
    return shot.At(r.x - 1, r.y + r.height / 2) == desktop &&
           shot.At(r.x + r.width, r.y + r.height / 2) == desktop &&
           shot.At(r.x + r.width / 2, r.y - 1) == desktop &&
           shot.At(r.x + r.width / 2, r.y + r.height) == desktop;
}

TEST_F(SwaySession, TheConfigureDialogAndWhatItOpensFloatAtTheirOwnSizes) {
    std::string errors = runtime_ + "/configure.log";
    pid_t configure = Spawn({binary_, "/c"}, errors);
    std::vector<SwayWindow> windows;
    ASSERT_TRUE(Eventually(
        [&] {
            windows = Windows();
            return windows.size() == 1;
        },
        10s))
        << Read(errors);
    EXPECT_EQ(windows[0].type, "floating_con");
    EXPECT_EQ(windows[0].title, "Grallix");
    EXPECT_LT(windows[0].rect.width, 640);
    EXPECT_LT(windows[0].rect.height, 480);
    std::optional<Shot> shot;
    EXPECT_TRUE(Eventually(
        [&] {
            shot = Screenshot("HEADLESS-1");
            return shot && FillsItsWindow(*shot, windows[0]) && DesktopAround(*shot, windows[0]);
        },
        10s))
        << "the dialog fills its window, at " << testing::PrintToString(windows[0].rect);
    if (shot)
        WriteShot(*shot, "sway_configure");

    // Alt+P ticks "Password Protected", Alt+S opens the password dialog.
    Type({"-P", "Alt_L", "p", "-p", "Alt_L"});
    Type({"-P", "Alt_L", "s", "-p", "Alt_L"});
    ASSERT_TRUE(Eventually(
        [&] {
            windows = Windows();
            return windows.size() == 2;
        },
        10s))
        << Read(errors);
    auto password = std::find_if(windows.begin(), windows.end(),
                                 [](const SwayWindow& w) { return w.title != "Grallix"; });
    ASSERT_NE(password, windows.end());
    EXPECT_EQ(password->type, "floating_con");
    EXPECT_TRUE(Eventually(
        [&] {
            shot = Screenshot("HEADLESS-1");
            return shot && FillsItsWindow(*shot, *password);
        },
        10s))
        << "the password dialog fills its window, at " << testing::PrintToString(password->rect);
    if (shot)
        WriteShot(*shot, "sway_configure_password");

    Type({"-k", "Escape"});
    ASSERT_TRUE(Eventually([&] { return Windows().size() == 1; }, 10s)) << Read(errors);
    Type({"-k", "Escape"});
    EXPECT_EQ(w16test::ExitStatus(configure, 10s), kConfigured) << Read(errors);
    std::erase(children_, configure);
}

TEST_F(SwaySession, SwayidleStartsTheSaver) {
    pid_t idle =
        Spawn({"/usr/bin/swayidle", "-w", "timeout", "1", binary_ + " /s"}, runtime_ + "/idle.log");
    ASSERT_TRUE(Eventually(
        [&] {
            auto windows = Windows();
            return windows.size() == 1 && windows[0].fullscreen;
        },
        20s))
        << Read(runtime_ + "/idle.log");
    std::optional<Shot> shot;
    EXPECT_TRUE(Eventually(
        [&] {
            shot = Screenshot("HEADLESS-1");
            return shot && ShowsTheAnimal(*shot);
        },
        10s));
    if (shot)
        WriteShot(*shot, "sway_swayidle_saver");
    // The daemon goes first, or it would start the saver again a second after the key. It
    // waits for the saver it started and takes no SIGTERM meanwhile.
    kill(idle, SIGKILL);
    Stop(idle);
    ASSERT_EQ(OurPrograms().size(), 1u);
    Type({"a"});
    EXPECT_TRUE(Eventually([&] { return OurPrograms().empty(); }, 10s)) << "a key ends it";
}

}  // namespace
