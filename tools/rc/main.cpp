// w16rc: compiles a resource script and a module definition into the C++ source that
// defines the program's module image.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/rc/rc.h"

namespace {

// Runs the resource compiler from the command line: it sorts the arguments into a script, a
// definition, an output and an optional dependency file, compiles the two inputs into one C++
// source in memory, and writes to disk once that has worked. The dependency rule lists the files
// the compile step reports plus the definition. The exit code is 0 on success, 1 when an input or
// a write fails, and 2 for wrong usage, which also prints the help text.
int Usage() {
    std::fputs(
        "usage: w16rc [-I DIR]... [--depfile FILE] --def FILE.def -o OUT.cpp SCRIPT.rc\n"
        "  -I DIR            search DIR for files the script includes\n"
        "  --def FILE.def    the module definition\n"
        "  -o OUT.cpp        the source to write\n"
        "  --depfile FILE    also write the files read, as a make rule for OUT.cpp\n",
        stderr);
    return 2;
}

// A make rule naming every file the output was made from; blanks in names are escaped.
std::string DependencyRule(const std::string& output, const std::vector<std::string>& files) {
    auto escape = [](const std::string& name) {
        std::string out;
        for (char c : name) out += c == ' ' ? std::string("\\ ") : std::string(1, c);
        return out;
    };
    std::string rule = escape(output) + ":";
    for (const std::string& file : files) rule += " \\\n  " + escape(file);
    return rule + "\n";
}

// Writes through a temporary file renamed over the output, so a failed run leaves no
// half-written source.
bool WriteFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush brings buffered write errors to light before the rename can replace the old
        // output.
        if (!out || !(out << text) || !out.flush())
            return false;
    }
    std::error_code error;
    // The inner block has closed the stream by now, so the whole text is in the file that gets the
    // final name.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    w16rc::ScriptOptions options;
    std::string definitionPath, outPath, scriptPath, depfilePath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Whatever is not one of the four options counts as the script path, so a second such
        // argument ends in the usage text.
        if (arg != "-I" && arg != "--def" && arg != "-o" && arg != "--depfile") {
            if (!scriptPath.empty())
                return Usage();
            scriptPath = arg;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        std::string value = argv[++i];
        if (arg == "-I")
            options.includeDirs.push_back(value);
        if (arg == "--def")
            definitionPath = value;
        if (arg == "-o")
            outPath = value;
        if (arg == "--depfile")
            depfilePath = value;
    }
    if (scriptPath.empty() || definitionPath.empty() || outPath.empty())
        return Usage();
    std::error_code ignored;
    try {
        w16rc::Compiled compiled = w16rc::CompileScript(scriptPath, options);
        w16rc::Definition definition = w16rc::ReadDefinition(definitionPath);
        // The definition is not read by CompileScript, so it is added here for a change in it to
        // trigger a rebuild.
        compiled.files.push_back(definitionPath);
        std::string source = w16rc::GenerateSource(compiled.resources, definition);
        bool written = (depfilePath.empty() ||
                        WriteFile(depfilePath, DependencyRule(outPath, compiled.files))) &&
                       WriteFile(outPath, source);
        if (!written) {
            std::fprintf(stderr, "w16rc: cannot write %s\n", outPath.c_str());
            // A source left from an earlier run could look up to date to make; ignored keeps a
            // failed removal from throwing.
            std::filesystem::remove(outPath, ignored);
            return 1;
        }
    } catch (const w16rc::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::filesystem::remove(outPath, ignored);
        return 1;
    }
    return 0;
}
