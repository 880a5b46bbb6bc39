// Initialization files under other processes: a writer killed at any point, two writers
// at once, and a directory the writer may not change.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "support/test_system.h"
#include "windows.h"

namespace {

constexpr const char* kIni = "control.ini";

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs f in a child process and returns its exit status.
template <class F>
int InChild(F f) {
    pid_t child = fork();
    if (child == 0)
        _exit(f());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProfileProcesses, WriterKilledAnywhereLeavesOldOrNewFile) {
    w16test::TestSystem platform;
    std::string path = platform.windir().File(kIni);
    std::string head = "; kept\n[Screen Saver.Grallix]\nPWProtected=1\nClear=0\n\n[w]\nn=";
    std::string tail = "\n\n[after]\n";
    for (int i = 0; i < 300; ++i) tail += "key" + std::to_string(i) + "=some value to copy\n";
    Put(path, head + "0" + tail);

    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round) {
        pid_t child = fork();
        if (child == 0) {
            for (unsigned n = 1;; ++n) {
                WritePrivateProfileString("w", "n", std::to_string(n).c_str(), kIni);
            }
        }
        usleep(random() % 2500);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::string now = Contents(path);
        ASSERT_GT(now.size(), head.size() + tail.size()) << "round " << round;
        ASSERT_EQ(now.compare(0, head.size(), head), 0) << "round " << round;
        ASSERT_EQ(now.compare(now.size() - tail.size(), tail.size(), tail), 0) << "round " << round;
        std::string n = now.substr(head.size(), now.size() - head.size() - tail.size());
        ASSERT_EQ(n.find_first_not_of("0123456789"), std::string::npos) << "round " << round;
    }
    // Whatever temporary file the kills left, the next write takes it away.
    EXPECT_TRUE(WritePrivateProfileString("w", "n", "0", kIni));
    EXPECT_EQ(access(platform.windir().File(".control.ini.new").c_str(), F_OK), -1);
}

TEST(ProfileProcesses, TwoWritersAtOnceLoseNoKey) {
    w16test::TestSystem platform;
    constexpr int kKeys = 40;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        if (writers[w] == 0) {
            for (int i = 0; i < kKeys; ++i) {
                std::string key = std::string(1, "ab"[w]) + std::to_string(i);
                WritePrivateProfileString("s", key.c_str(), std::to_string(i).c_str(), kIni);
            }
            _exit(0);
        }
    }
    for (pid_t writer : writers) waitpid(writer, nullptr, 0);
    for (char who : {'a', 'b'}) {
        for (int i = 0; i < kKeys; ++i) {
            std::string key = std::string(1, who) + std::to_string(i);
            EXPECT_EQ(GetPrivateProfileInt("s", key.c_str(), -1, kIni), static_cast<UINT>(i))
                << key;
        }
    }
}

// Takes away the capabilities that let root write where the modes say no, so the
// directory's modes hold for this process whoever runs the test.
bool DropPrivileges() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    return syscall(SYS_capset, &header, data) == 0;
}

TEST(ProfileProcesses, ReadOnlyDirectoryRefusesWriteAndKeepsFile) {
    w16test::TestSystem platform;
    std::string path = platform.windir().File(kIni);
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "old", kIni));
    std::string before = Contents(path);
    chmod(platform.windir().path().c_str(), 0500);
    int written = InChild([] {
        if (!DropPrivileges())
            return 2;
        return static_cast<int>(WritePrivateProfileString("s", "k", "new", kIni));
    });
    int created = InChild([] {
        if (!DropPrivileges())
            return 2;
        return static_cast<int>(WritePrivateProfileString("s", "k", "new", "other.ini"));
    });
    chmod(platform.windir().path().c_str(), 0700);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(Contents(path), before);
    EXPECT_EQ(access(platform.windir().File("other.ini").c_str(), F_OK), -1);
}

// A disk that fills up mid-write, as a file size limit: the write gives 0 and the file
// and the directory are as they were, while a write that fits still succeeds.
TEST(ProfileProcesses, FullDiskRefusesWriteAndKeepsFile) {
    w16test::TestSystem platform;
    std::string path = platform.windir().File(kIni);
    std::string before = std::string(3000, ';') + "\n[s]\nk=1\n";
    Put(path, before);
    int results = InChild([] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 4;
        std::string big(2000, 'v');
        bool bigWritten = WritePrivateProfileString("s", "k", big.c_str(), kIni);
        bool smallWritten = WritePrivateProfileString("s", "j", "2", kIni);
        return (bigWritten ? 1 : 0) | (smallWritten ? 2 : 0);
    });
    EXPECT_EQ(results, 2) << "only the write that fits";
    EXPECT_TRUE(Contents(path) == before + "j=2\n");
    EXPECT_EQ(access(platform.windir().File(".control.ini.new").c_str(), F_OK), -1);
}

// A file this process may not write, though its owner may, is not replaced even where the
// directory would allow the rename.
TEST(ProfileProcesses, OthersFileIsNotReplaced) {
    w16test::TestSystem platform;
    std::string path = platform.windir().File(kIni);
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "old", kIni));
    if (chown(path.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    chmod(path.c_str(), 0644);
    int written = InChild([] {
        if (!DropPrivileges())
            return 2;
        return static_cast<int>(WritePrivateProfileString("s", "k", "new", kIni));
    });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Contents(path), "[s]\nk=old\n");
}

}  // namespace
