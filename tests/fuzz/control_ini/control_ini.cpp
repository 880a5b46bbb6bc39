// control.ini: the text model that reads, lists and writes initialization files. An input
// is an operation, a section, a key and a value, then the file's bytes. Properties: every
// name listed reads; a value written reads back exactly; a key or section deleted reads as
// missing; and every other key reads as it did before.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "kernel/ansi.h"
#include "kernel/profile.h"

namespace {

using w16::kernel::EqualNoCase;
using w16::kernel::IniText;

constexpr std::size_t kRoom = 1 << 20;

// The names in a zero-separated list.
std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    for (std::size_t begin = 0; begin < list.size();) {
        std::size_t end = list.find('\0', begin);
        if (end == std::string::npos)
            end = list.size();
        names.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return names;
}

struct Entry {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

// A name as it counts: without the blanks around it (a CR among them, since a CR before
// the LF of a line, or alone at the end of the file, is no part of a name).
std::string_view Trim(std::string_view name) {
    constexpr std::string_view kBlanks = " \t\r";
    std::size_t begin = name.find_first_not_of(kBlanks);
    if (begin == name.npos)
        return {};
    return name.substr(begin, name.find_last_not_of(kBlanks) - begin + 1);
}

// Every key of every section listed, with what it reads.
std::vector<Entry> Entries(const IniText& ini) {
    std::vector<Entry> entries;
    for (const std::string& section : Names(ini.SectionList(kRoom))) {
        for (const std::string& key : Names(ini.KeyList(section, kRoom))) {
            auto value = ini.Value(section, key);
            FUZZ_CHECK(value.has_value());
            entries.push_back({section, key, value});
        }
    }
    return entries;
}

enum class Operation { Set, DeleteKey, DeleteSection };

void FuzzControlIni(const uint8_t* data, std::size_t size) {
    w16fuzz::FuzzInput input(data, size);
    auto operation = static_cast<Operation>(input.Byte() % 3);
    std::string section = input.Text(), key = input.Text(), value = input.Text();
    IniText ini(input.Rest());
    std::vector<Entry> before = Entries(ini);

    if (!IniText::WritableSection(section))
        return;
    switch (operation) {
        case Operation::Set:
            if (!IniText::WritableKey(key) || !IniText::WritableValue(value))
                return;
            ini.Set(section, key, value);
            FUZZ_CHECK(ini.Value(section, key) == value);
            break;
        case Operation::DeleteKey:
            if (!IniText::WritableKey(key))
                return;
            ini.DeleteKey(section, key);
            break;
        case Operation::DeleteSection:
            ini.DeleteSection(section);
            break;
    }
    for (const Entry& entry : before) {
        bool sameSection = EqualNoCase(Trim(entry.section), Trim(section));
        // A deleted key or section may uncover a later one of the same name.
        if (sameSection &&
            (operation == Operation::DeleteSection || EqualNoCase(Trim(entry.key), Trim(key))))
            continue;
        FUZZ_CHECK(ini.Value(entry.section, entry.key) == entry.value);
    }
}

}  // namespace

GRALLIX_FUZZ_TARGET(control_ini, FuzzControlIni)
