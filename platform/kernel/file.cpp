// Files: OpenFile and the _l/_h read, write, seek and close functions over host
// descriptors.
//
// Only descriptors the task opened and has not closed are good: any other gives
// HFILE_ERROR ((UINT)-1 for _lread and _lwrite) and a report. A name without a directory
// is in the current directory, and no search path is walked. A write of 0 bytes cuts the
// file at the current position, as on MS-DOS.
#include "kernel/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/debug.h"
#include "kernel/file_name.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "kernel/text_copy.h"

namespace w16::kernel {

Files::~Files() {
    for (int descriptor : open_) close(descriptor);
}

bool Files::Check(const char* function, int descriptor) {
    if (open_.count(descriptor))
        return true;
    char text[64];
    std::snprintf(text, sizeof text, "%s: invalid file handle %d", function, descriptor);
    debug_.Report(text);
    return false;
}

void Files::ReportLive(std::vector<std::string>& lines) const {
    for (int descriptor : open_) lines.push_back("file handle " + std::to_string(descriptor));
}

}  // namespace w16::kernel

namespace {

using w16::kernel::TheKernel;

// The MS-DOS error codes that OpenFile leaves in nErrCode.
UINT DosError(int error) {
    switch (error) {
        case ENOENT:
            return 2;  // file not found
        case ENOTDIR:
            return 3;  // path not found
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return 5;  // access denied
        default:
            return 0x1F;  // general failure
    }
}

int OpenFlags(UINT mode) {
    int access = (mode & OF_READWRITE) ? O_RDWR : (mode & OF_WRITE) ? O_WRONLY : O_RDONLY;
    // Creating opens the new file for writing as well, as MS-DOS's create did.
    if (mode & OF_CREATE)
        return (access == O_RDONLY ? O_RDWR : access) | O_CREAT | O_TRUNC;
    return access;
}

std::string FullPath(const char* name) {
    if (name[0] == '/')
        return name;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return name;
    return std::string(cwd) + "/" + name;
}

bool Usable(HFILE hf, const char* function) {
    return TheKernel().files().Check(function, hf);
}

// Reads or writes until the count is done, the file ends or an error comes; -1 on error.
template <class Transfer>
long Loop(Transfer transfer, long count) {
    long done = 0;
    while (done < count) {
        ssize_t step = transfer(done, static_cast<std::size_t>(count - done));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return -1;
        if (step == 0)
            break;
        done += step;
    }
    return done;
}

long Read(HFILE hf, void* buffer, long count, const char* function) {
    if (!Usable(hf, function) || !buffer || count < 0)
        return HFILE_ERROR;
    return Loop([&](long done,
                    std::size_t left) { return read(hf, static_cast<char*>(buffer) + done, left); },
                count);
}

long Write(HFILE hf, const void* buffer, long count, const char* function) {
    if (!Usable(hf, function) || count < 0 || (!buffer && count > 0))
        return HFILE_ERROR;
    if (count == 0) {
        // A write of no bytes cuts (or extends) the file at the current position.
        off_t here = lseek(hf, 0, SEEK_CUR);
        return here >= 0 && ftruncate(hf, here) == 0 ? 0 : HFILE_ERROR;
    }
    return Loop(
        [&](long done, std::size_t left) {
            return write(hf, static_cast<const char*>(buffer) + done, left);
        },
        count);
}

}  // namespace

HFILE WINAPI OpenFile(LPCSTR lpszFile, OFSTRUCT FAR* lpOpenBuff, UINT fuMode) {
    if (!lpszFile || !lpOpenBuff)
        return HFILE_ERROR;
    std::memset(lpOpenBuff, 0, sizeof *lpOpenBuff);
    lpOpenBuff->cBytes = sizeof *lpOpenBuff;
    lpOpenBuff->fFixedDisk = 1;
    // The name matches an entry of its directory in any letter case, as on MS-DOS; a file
    // created anew takes the spelling given.
    std::string path = w16::kernel::MatchFileName(
        lpszFile, [](std::string_view line) { TheKernel().trace().Line(line); });
    // Longer paths than the record holds are cut there; the file is opened all the same.
    w16::kernel::CopyCut(FullPath(path.c_str()), lpOpenBuff->szPathName, OFS_MAXPATHNAME);
    int descriptor = open(path.c_str(), OpenFlags(fuMode) | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        lpOpenBuff->nErrCode = DosError(errno);
        return HFILE_ERROR;
    }
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(descriptor);
        lpOpenBuff->nErrCode = DosError(EISDIR);
        return HFILE_ERROR;
    }
    if (fuMode & OF_EXIST) {
        // The file is opened and closed again; the handle it had is the result.
        close(descriptor);
        return descriptor;
    }
    TheKernel().files().Opened(descriptor);
    return descriptor;
}

UINT WINAPI _lread(HFILE hf, void _huge* hpvBuffer, UINT cbBuffer) {
    return static_cast<UINT>(Read(hf, hpvBuffer, cbBuffer, "_lread"));
}

UINT WINAPI _lwrite(HFILE hf, const void _huge* hpvBuffer, UINT cbBuffer) {
    return static_cast<UINT>(Write(hf, hpvBuffer, cbBuffer, "_lwrite"));
}

long WINAPI _hread(HFILE hf, void _huge* hpvBuffer, long cbBuffer) {
    return Read(hf, hpvBuffer, cbBuffer, "_hread");
}

long WINAPI _hwrite(HFILE hf, const void _huge* hpvBuffer, long cbBuffer) {
    return Write(hf, hpvBuffer, cbBuffer, "_hwrite");
}

LONG WINAPI _llseek(HFILE hf, LONG lOffset, int nOrigin) {
    if (!Usable(hf, "_llseek") || nOrigin < 0 || nOrigin > 2)
        return HFILE_ERROR;
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t position = lseek(hf, lOffset, kWhence[nOrigin]);
    if (position < 0 || position > 0x7FFFFFFF)
        return HFILE_ERROR;
    return static_cast<LONG>(position);
}

HFILE WINAPI _lclose(HFILE hf) {
    if (!Usable(hf, "_lclose"))
        return HFILE_ERROR;
    TheKernel().files().Closed(hf);
    return close(hf) == 0 ? 0 : HFILE_ERROR;
}
