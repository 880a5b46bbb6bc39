// Initialization files: the text model of one file, and the reads and writes of the
// GetPrivateProfile and WritePrivateProfileString functions.
//
// A file is kept as its bytes, and an edit splices in or cuts out the one line it is about
// and nothing else, so the rest stays byte for byte. Lines end with LF, CR LF or, at the
// end of the file, a lone CR; a UTF-8 byte-order mark at the start is passed over and
// kept. Sections and keys match without regard to case (the ANSI rules); blanks (space,
// tab, CR) around section names, keys and values do not count; a line whose first
// non-blank is ';' is a comment; the first of two sections or keys of the same name is
// the one that counts. A value enclosed in a pair of the same quote (' or ") reads
// without them, so the writer encloses in double quotes a value that would otherwise lose
// its quotes or its blanks: every value written reads back exactly as it was written.
//
// Reading is bounded: at most kMaxFileBytes of a file are read, and a file that is not a
// regular file, or cannot be read, reads as missing (kernel/host_file.h reads and writes
// every such file); either, and a file longer than is read, is said once a run on stderr,
// naming the file and why. A write goes only where a regular file or nothing stands (a
// symbolic link is followed to its regular file) and takes a lock (flock on ".NAME.lock"
// beside that file) only then; it removes a ".NAME.new" that a killed writer left, reads
// the file afresh, writes the whole new text to ".NAME.new" in the same directory and
// renames it over the old file, which keeps its mode; a new file is created readable and
// writable by its owner only. A file its owner may not write (no owner write bit, or no
// write access for this process) is not replaced. A crash at any point leaves the old
// file or the new one; a write that cannot complete returns 0 and leaves the old file as
// it was.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "wintypes.h"

namespace w16 {
struct Settings;
}

namespace w16::kernel {

class Debug;
class Trace;

class IniText {
  public:
    explicit IniText(std::string bytes = {}) : bytes_(std::move(bytes)) {}

    const std::string& Bytes() const { return bytes_; }
    // The value under section and key, without blanks and enclosing quotes; none when the
    // section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // The names of the sections, or of the keys of a section, each followed by a zero;
    // the list stops once it is longer than `room`, so a huge file costs no more.
    std::string SectionList(std::size_t room) const;
    std::string KeyList(std::string_view section, std::size_t room) const;

    // Each returns whether the text changed. Set replaces the key's line or appends a new
    // key at the end of its section, or a new section at the end of the text.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // Whether a section, key or value can be written so that it reads back the same.
    static bool WritableSection(std::string_view section);
    static bool WritableKey(std::string_view key);
    static bool WritableValue(std::string_view value);

  private:
    struct Line {
        std::size_t begin;    // first byte
        std::size_t textEnd;  // one past the text, before "\r\n" or "\n"
        std::size_t next;     // first byte of the next line
    };
    struct Section {
        std::size_t header;  // first byte of the "[name]" line
        std::size_t body;    // first byte after it
        std::size_t end;     // first byte of the next section, or the end of the text
    };
    Line LineAt(std::size_t position) const;
    Line LastLine() const;
    std::string_view Text(const Line& line) const;
    std::optional<Section> FindSection(std::string_view name) const;
    std::optional<Line> FindKey(const Section& section, std::string_view key) const;
    std::string LineEnd() const;
    std::string EndOfLineAt(std::size_t end) const;
    // The names of the sections (or keys) whose lines start in [from, to), as listed.
    std::string NameList(std::size_t from, std::size_t to, bool sections, std::size_t room) const;

    std::string bytes_;
};

class Profiles {
  public:
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    Profiles(const Settings& settings, Debug& debug, Trace& trace);

    int GetString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, int size, LPCSTR file);
    UINT GetInt(LPCSTR section, LPCSTR key, int fallback, LPCSTR file);
    BOOL Write(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

    // Where a file of that name lives: a name without a directory is in the Windows
    // directory, and the name matches an entry there in any letter case (file_name.h).
    std::string Resolve(std::string_view file) const;

  private:
    IniText ReadText(const std::string& path);
    // The value the system hands this run for the key (Settings::profileOverrides), which
    // reads in place of the file's.
    std::optional<std::string> Overridden(LPCSTR section, LPCSTR key, LPCSTR file) const;

    const Settings& settings_;
    Debug& debug_;
    Trace& trace_;
    std::set<std::string> told_;  // files said on stderr to be unreadable, once each
};

}  // namespace w16::kernel
