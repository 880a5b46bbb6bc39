// The installed Grallix: `cmake --install` into a temporary prefix puts every file where
// the desktop and XScreenSaver look for it, each file is well formed for its reader, the
// program runs from XScreenSaver's entry, `cpack -G DEB` packs the same files into a package
// that lintian passes, and a packager configures the program without the test and
// benchmark libraries.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_system.h"

namespace {

namespace fs = std::filesystem;
using w16test::TempDir;

// Installs, packages and configures the project through its real command-line tools, then inspects
// the files and output they leave. RunShell carries each such command: it redirects the output
// into a temporary directory, and ReadAll brings it back in a Result. InstalledFiles is the one
// list that both the installed tree and the Debian package are held against. InstallTest performs
// a new install before each of its tests, while the package and packager tests work in temporary
// directories of their own.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Result {
    // Real exit codes run from 0 to 255, so -1 marks a command that did not exit normally, for
    // example one ended by a signal.
    int status = -1;
    std::string out, err;
};

// Runs a shell command with its output and errors caught in files of `dir`.
Result RunShell(const TempDir& dir, const std::string& command) {
    // The names are fixed, so a later command in the same directory overwrites these files; the
    // Result holds copies of their text.
    const std::string out = dir.File("stdout"), err = dir.File("stderr");
    int raw = std::system((command + " >" + out + " 2>" + err).c_str());
    // std::system returns a wait status, not the exit code, so it has to be unpacked before it can
    // be compared with 0.
    Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
    return result;
}

// The test-only tools are installed by scripts/test; without one the test says which.
bool Have(const char* tool) {
    // The shell's own "command -v" exits with 0 when it finds the name; the path it prints is
    // thrown away.
    return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0;
}

// Every installed file, relative to the prefix.
struct InstalledFile {
    // Has to stay relative: joining an absolute path to a prefix with fs::path's "/" would discard
    // the prefix.
    fs::path path;
    const char* what;
};

std::vector<InstalledFile> InstalledFiles() {
    const fs::path bin = GRALLIX_INSTALL_BINDIR, libexec = GRALLIX_INSTALL_LIBEXECDIR;
    const fs::path data = GRALLIX_INSTALL_DATADIR, man = GRALLIX_INSTALL_MANDIR;
    return {
        {bin / "grallix", "the program"},
        {libexec / "xscreensaver/grallix", "XScreenSaver's entry"},
        {man / "man6/grallix.6.gz", "the manual page"},
        {data / "applications/grallix.desktop", "the configure dialog's menu entry"},
        {data / "icons/hicolor/32x32/apps/grallix.png", "the icon"},
        {data / "icons/hicolor/64x64/apps/grallix.png", "the icon, doubled"},
        {data / "grallix/control.hlp", "the help file"},
        {data / "xscreensaver/config/grallix.xml", "XScreenSaver's description"},
        {data / "doc/grallix/copyright", "the copyright"},
        {data / "doc/grallix/changelog.gz", "the changelog"},
    };
}

class InstallTest : public testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on a
    // completed install. The --prefix option overrides the configured one and puts the tree under
    // work_.
    void SetUp() override {
        Result install = RunShell(work_, std::string(GRALLIX_CMAKE) + " --install " +
                                             GRALLIX_BINARY_DIR + " --prefix " + prefix_.string());
        ASSERT_EQ(install.status, 0) << install.out << install.err;
    }
    fs::path Installed(const fs::path& relative) const { return prefix_ / relative; }

    // Must be declared before prefix_, whose initialiser reads its path. The captured output lands
    // beside the prefix, not inside the installed tree.
    TempDir work_;
    fs::path prefix_ = fs::path(work_.path()) / "prefix";
};

TEST_F(InstallTest, PutsEveryFileWhereItsReaderLooks) {
    for (const InstalledFile& file : InstalledFiles()) {
        EXPECT_TRUE(fs::is_regular_file(Installed(file.path))) << file.what << ": " << file.path;
    }
    const fs::path program = Installed(GRALLIX_INSTALL_BINDIR "/grallix");
    const fs::path entry = Installed(GRALLIX_INSTALL_LIBEXECDIR "/xscreensaver/grallix");
    EXPECT_EQ(access(program.c_str(), X_OK), 0);
    // Stops the test if the entry is not a link, because read_symlink would throw on it.
    ASSERT_TRUE(fs::is_symlink(entry));
    // A relative target still resolves when the whole tree sits under another prefix, as it does
    // here; an absolute one would point outside it.
    EXPECT_TRUE(fs::read_symlink(entry).is_relative()) << fs::read_symlink(entry);
    // Resolving both sides shows that the link reaches this very program, whatever links lie in
    // the directories above.
    EXPECT_EQ(fs::canonical(entry), fs::canonical(program));
    EXPECT_EQ(ReadAll(Installed(GRALLIX_INSTALL_DATADIR "/grallix/control.hlp")),
              ReadAll(std::string(GRALLIX_SOURCE_DIR) + "/res/help/control.hlp"));
}

TEST_F(InstallTest, ManualPageRendersWithoutWarnings) {
    ASSERT_TRUE(Have("man")) << "man is missing: install man-db and groff-base";
    Result man =
        RunShell(work_, "MANWIDTH=80 man --warnings=w -l " +
                            Installed(GRALLIX_INSTALL_MANDIR "/man6/grallix.6.gz").string());
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    for (const char* heading :
         {"GRALLIX(6)", "SYNOPSIS", "MODES", "OPTIONS", "ENVIRONMENT", "EXIT STATUS", "FILES",
          "--window-id ID", "XSCREENSAVER_WINDOW", "control.ini", GRALLIX_INSTALL_PREFIX "/"}) {
        EXPECT_NE(man.out.find(heading), std::string::npos) << heading << "\n" << man.out;
    }
    EXPECT_FALSE(std::regex_search(man.out, std::regex("@[A-Z_]+@")))
        << "a value the build did not fill in";
}

TEST_F(InstallTest, DesktopEntryAndSaverDescriptionAreValid) {
    ASSERT_TRUE(Have("desktop-file-validate")) << "install desktop-file-utils";
    ASSERT_TRUE(Have("xmllint")) << "install libxml2-utils";
    const fs::path desktop = Installed(GRALLIX_INSTALL_DATADIR "/applications/grallix.desktop");
    Result entry = RunShell(work_, "desktop-file-validate " + desktop.string());
    EXPECT_EQ(entry.status, 0) << entry.out << entry.err;
    // The validator can print warnings and still exit with 0, so its silence is checked as well.
    EXPECT_EQ(entry.out + entry.err, "");
    // The line feeds on both sides make the whole line match, so a longer command or a key merely
    // ending in "Exec" does not pass.
    EXPECT_NE(ReadAll(desktop).find("\nExec=grallix /c\n"), std::string::npos);
    const fs::path xml = Installed(GRALLIX_INSTALL_DATADIR "/xscreensaver/config/grallix.xml");
    // Without a schema xmllint checks only that the XML is well formed, so the element's name is
    // looked for separately below. The --noout option keeps it from printing the document.
    Result description = RunShell(work_, "xmllint --noout " + xml.string());
    EXPECT_EQ(description.status, 0) << description.err;
    EXPECT_NE(ReadAll(xml).find("<screensaver name=\"grallix\""), std::string::npos);
}

// The options of a usage or a manual page's tags: each word that starts with "-" or "/"
// followed by a letter, "\-" of the page read as "-", up to what is not part of a name.
std::set<std::string> OptionsIn(const std::string& text) {
    std::string plain = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    plain = std::regex_replace(plain, std::regex(R"(\\f[BIRP])"), " ");
    std::set<std::string> options;
    std::regex option(R"((^|[\s"])((--?|/)[a-z][a-z-]*))");
    for (std::sregex_iterator at(plain.begin(), plain.end(), option), end; at != end; ++at)
        options.insert((*at)[2]);
    return options;
}

// --help and the manual page name the same options, and the options of XScreenSaver's
// panel are among them; --help names every exit status the page lists, and the page.
TEST(UsageTest, HelpAndTheManualPageNameTheSameOptionsAndStatuses) {
    TempDir work;
    Result help = RunShell(work, std::string(GRALLIX_BINARY_DIR) + "/grallix --help");
    ASSERT_EQ(help.status, 0) << help.err;
    std::set<std::string> helped;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        // An option's line starts with it, and its text stands after a gap.
        if (line.starts_with("  -") || line.starts_with("  /"))
            helped.merge(OptionsIn(line.substr(0, line.find("   ", 2))));
    }
    // The manual page's tags (the line after .TP) in its modes and options.
    const std::string page = ReadAll(std::string(GRALLIX_BINARY_DIR) + "/docs/grallix.6");
    std::set<std::string> documented;
    std::istringstream pageLines(page);
    std::string section;
    bool tag = false;
    for (std::string line; std::getline(pageLines, line);) {
        if (line.starts_with(".SH "))
            section = line.substr(4);
        if (tag && (section == "MODES" || section == "OPTIONS"))
            documented.merge(OptionsIn(line));
        tag = line == ".TP";
    }
    EXPECT_EQ(helped, documented) << help.out;
    EXPECT_TRUE(helped.contains("--window-id") && helped.contains("-no-clear")) << help.out;
    EXPECT_NE(help.out.find("grallix(6)"), std::string::npos) << help.out;

    std::string statuses = page.substr(page.find(".SH EXIT STATUS"));
    statuses = statuses.substr(0, statuses.find(".SH ", 1));
    std::regex status(R"(\n\.B ([0-9]+)\n)");
    int count = 0;
    for (std::sregex_iterator at(statuses.begin(), statuses.end(), status), end; at != end;
         ++at, ++count)
        EXPECT_TRUE(std::regex_search(help.out, std::regex("\\b" + (*at)[1].str() + "\\b")))
            << "exit status " << (*at)[1] << "\n"
            << help.out;
    EXPECT_GE(count, 5);

    std::string panel = ReadAll(std::string(GRALLIX_SOURCE_DIR) + "/docs/grallix.xml");
    std::regex argument(R"re(arg(-set)?="([^"]+)")re");
    for (std::sregex_iterator at(panel.begin(), panel.end(), argument), end; at != end; ++at)
        EXPECT_TRUE(helped.contains((*at)[2])) << (*at)[2] << " of XScreenSaver's panel";
}

// XScreenSaver starts the saver through its entry; a key ends the headless run with 0.
TEST_F(InstallTest, ProgramRunsFromXScreenSaversEntry) {
    const fs::path entry = Installed(GRALLIX_INSTALL_LIBEXECDIR "/xscreensaver/grallix");
    // The input script needs its quotes: the shell would otherwise split it at the blanks and end
    // the command at the semicolon. WINDIR points the run at the temporary directory.
    Result run = RunShell(work_, "WINDIR=" + work_.path() +
                                     " W16_DRIVER=headless W16_INPUT='wait 300; key Space' " +
                                     entry.string() + " /s");
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(PackageTest, DebianPackageHoldsTheInstalledFiles) {
    ASSERT_TRUE(Have("dpkg-deb"));
    TempDir work;
    Result pack = RunShell(work, std::string(GRALLIX_CPACK) + " -G DEB --config " +
                                     GRALLIX_BINARY_DIR + "/CPackConfig.cmake -B " + work.path());
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    std::vector<fs::path> packages;
    // The captured output files share this directory, so packages are picked out by extension.
    for (const auto& entry : fs::directory_iterator(work.path())) {
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path());
    }
    // Exactly one is required before front() is used; with several it would be unclear which to
    // inspect.
    ASSERT_EQ(packages.size(), 1u) << pack.out;
    const std::string deb = packages.front().string();

    Result contents = RunShell(work, "dpkg-deb -c " + deb);
    ASSERT_EQ(contents.status, 0) << contents.err;
    // dpkg-deb lists members relative to "./", so the root is taken off the prefix first: "/usr"
    // becomes "./usr".
    const fs::path prefix = fs::path(".") / fs::path(GRALLIX_INSTALL_PREFIX).relative_path();
    for (const InstalledFile& file : InstalledFiles()) {
        // The blank in front ties the match to the start of the listed path.
        EXPECT_NE(contents.out.find(" " + (prefix / file.path).string()), std::string::npos)
            << file.what << ": " << file.path << "\n"
            << contents.out;
    }
    // From the entry's directory the link climbs out of xscreensaver and then out of the libexec
    // directory to reach bin.
    EXPECT_NE(contents.out.find("xscreensaver/grallix -> ../../bin/grallix"), std::string::npos)
        << contents.out;

    Result fields = RunShell(work, "dpkg-deb -f " + deb + " Package Version Depends Maintainer");
    EXPECT_NE(fields.out.find("Package: grallix\n"), std::string::npos) << fields.out;
    // The line feed ends the match, so a longer version with the same beginning does not pass.
    EXPECT_NE(fields.out.find("Version: " GRALLIX_VERSION "\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("libsdl2"), std::string::npos) << "dependencies from the libraries\n"
                                                             << fields.out;
    EXPECT_NE(fields.out.find("Maintainer: "), std::string::npos) << fields.out;
}

// A packager's build, as the README gives it: with the tests off and the benchmarks off by
// default, neither GoogleTest nor Google Benchmark is looked for (finding either would fail
// this configure). Its package passes Debian's own checks with no error and no warning,
// and with the hardening they look for (told at the level of information) all there.
TEST(PackagerTest, BuildsAPackageThatLintianPassesWithoutTheTestLibraries) {
    TempDir work;
    const std::string build = work.File("build");
    Result configure = RunShell(
        work,
        std::string(GRALLIX_CMAKE) + " -S " + GRALLIX_SOURCE_DIR + " -B " + build +
            " -G '" GRALLIX_CMAKE_GENERATOR "' -DBUILD_TESTING=OFF" +
            " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON" +
            " -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr");
    ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
    if (!Have("lintian"))
        GTEST_SKIP() << "lintian is missing: scripts/deps --test installs it";
    Result made = RunShell(work, std::string(GRALLIX_CMAKE) + " --build " + build + " -j 2");
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    Result pack = RunShell(work, "cd " + build + " && " GRALLIX_CPACK " -G DEB");
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    const std::string deb = build + "/grallix_" GRALLIX_VERSION "_amd64.deb";
    Result lint = RunShell(work, "lintian --display-info --tag-display-limit 0 " + deb);
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
    std::istringstream lines(lint.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
        EXPECT_EQ(line.find("hardening-no-"), std::string::npos) << line;
    }
    Result fields = RunShell(work, "dpkg-deb -f " + deb + " Description Maintainer");
    EXPECT_NE(fields.out.find("Description: screen saver"), std::string::npos) << fields.out;
    EXPECT_EQ(fields.out.find(".invalid"), std::string::npos) << fields.out;
}

}  // namespace
