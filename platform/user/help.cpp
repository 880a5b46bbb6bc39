// WinHelp: the platform's help engine, its help files and its window.
#include "user/class.h"
#include "user/help.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "gdi/gdi.h"
#include "kernel/host_file.h"
#include "kernel/services.h"
#include "user/dialog.h"
#include "user/user_state.h"
#include "windows.h"

namespace w16::user {
namespace {

constexpr const char* kHelpClass = "W16Help";
constexpr std::size_t kMaxHelpFile = 1 << 20;
constexpr WORD kTitleId = 1;
constexpr WORD kBodyId = 2;
constexpr int kPad = 8;
constexpr int kTitleHeight = 32;  // the title's row, its padding included
constexpr int kLine = 13;         // one line of the text, for the arrow keys

// The help window's fonts and how far its text is scrolled, in its extra bytes.
struct HelpWindowState {
    HFONT titleFont = 0;
    HFONT bodyFont = 0;
    int16_t scroll = 0;  // pixels of the text above the window's top
};

std::string CommandName(UINT command) {
    switch (command) {
        case HELP_CONTEXT:
            return "HELP_CONTEXT";
        case HELP_QUIT:
            return "HELP_QUIT";
        case HELP_INDEX:
            return "HELP_INDEX";
        case HELP_HELPONHELP:
            return "HELP_HELPONHELP";
        case HELP_SETINDEX:
            return "HELP_SETINDEX";
        case HELP_CONTEXTPOPUP:
            return "HELP_CONTEXTPOPUP";
        case HELP_FORCEFILE:
            return "HELP_FORCEFILE";
        case HELP_KEY:
            return "HELP_KEY";
        case HELP_COMMAND:
            return "HELP_COMMAND";
        case HELP_PARTIALKEY:
            return "HELP_PARTIALKEY";
        case HELP_MULTIKEY:
            return "HELP_MULTIKEY";
        case HELP_SETWINPOS:
            return "HELP_SETWINPOS";
        default: {
            char text[24];
            std::snprintf(text, sizeof text, "command 0x%04X", command);
            return text;
        }
    }
}

const std::string& WindowsDir() {
    return TheUser().windowsDir();
}

// The file's text, at most kMaxHelpFile bytes of it; nullopt when it cannot be found or read.
// A name with a directory is taken as it is.
std::optional<std::string> ReadHelpFile(const std::string& name) {
    std::filesystem::path given(name);
    std::optional<std::filesystem::path> path =
        given.has_parent_path()
            ? FindHelpFile(given.filename().string(), std::vector{given.parent_path()},
                           kernel::TraceLine)
            : FindHelpFile(name, HelpDirectories(WindowsDir()), kernel::TraceLine);
    if (!path)
        return std::nullopt;
    kernel::HostFileText file = kernel::ReadRegularFile(path->string(), kMaxHelpFile);
    if (file.state != kernel::HostFileText::State::Read)
        return std::nullopt;
    return std::move(file.bytes);
}

std::string Trim(const std::string& s) {
    std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Paragraph lines joined with blanks, paragraphs with a blank line between them.
void AddLine(HelpTopic& topic, const std::string& line, bool& paragraphOpen) {
    if (line.empty()) {
        paragraphOpen = false;
        return;
    }
    if (!topic.text.empty())
        topic.text += paragraphOpen ? " " : "\n\n";
    topic.text += line;
    paragraphOpen = true;
}

HFONT HelpFont(int height, int weight) {
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, DEFAULT_PITCH,
                      "MS Sans Serif");
}

// The height the body's text needs at a width, drawn as its static control draws it.
int TextHeight(HWND body, int width) {
    char text[4096];
    GetWindowText(body, text, sizeof text);
    HDC hdc = GetDC(body);
    if (!hdc)
        return 0;
    HGDIOBJ old = SelectObject(hdc, static_cast<HFONT>(SendMessage(body, WM_GETFONT, 0, 0)));
    RECT r{0, 0, static_cast<int16_t>(width), 0};
    DrawText(hdc, text, -1, &r, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT | DT_CALCRECT);
    SelectObject(hdc, old);
    ReleaseDC(body, hdc);
    return r.bottom;
}

// The title on top, the text below it, moved up by the scroll, which stays within what
// the text needs.
void LayOut(HWND hwnd) {
    auto* st = ExtraRecord<HelpWindowState>(hwnd);
    if (!st)
        return;
    RECT r;
    GetClientRect(hwnd, &r);
    int width = std::max(0, r.right - 2 * kPad);
    int top = kPad + kTitleHeight, room = std::max(0, r.bottom - top - kPad);
    HWND body = GetDlgItem(hwnd, kBodyId);
    int needed = TextHeight(body, width);
    st->scroll = static_cast<int16_t>(std::clamp<int>(st->scroll, 0, std::max(0, needed - room)));
    MoveWindow(GetDlgItem(hwnd, kTitleId), kPad, kPad, width, kTitleHeight - kPad, TRUE);
    MoveWindow(body, kPad, top - st->scroll, width, std::max(needed, room), TRUE);
}

void Scroll(HWND hwnd, WPARAM key) {
    auto* st = ExtraRecord<HelpWindowState>(hwnd);
    if (!st)
        return;
    RECT r;
    GetClientRect(hwnd, &r);
    int page = std::max(kLine, r.bottom - kTitleHeight - 2 * kPad - kLine);
    switch (key) {
        case VK_UP:
            st->scroll = static_cast<int16_t>(st->scroll - kLine);
            break;
        case VK_DOWN:
            st->scroll = static_cast<int16_t>(st->scroll + kLine);
            break;
        case VK_PRIOR:
            st->scroll = static_cast<int16_t>(st->scroll - page);
            break;
        case VK_NEXT:
            st->scroll = static_cast<int16_t>(st->scroll + page);
            break;
        case VK_HOME:
            st->scroll = 0;
            break;
        case VK_END:
            st->scroll = 0x7FFF;
            break;
        default:
            return;
    }
    LayOut(hwnd);
}

HWND HelpWindow() {
    return FindWindow(kHelpClass, nullptr);
}

void ShowTopic(const HelpFile& file, const HelpTopic& topic) {
    HWND hwnd = HelpWindow();
    if (!hwnd) {
        const SIZE screen = TheUser().screen();
        int width = screen.cx * 5 / 8, height = screen.cy * 15 / 16;
        hwnd = CreateWindowEx(0, kHelpClass, file.title.c_str(), WS_OVERLAPPEDWINDOW,
                              screen.cx - width - kPad, screen.cy / 32, width, height, 0, 0, 0,
                              nullptr);
        if (!hwnd)
            return;
    }
    SetWindowText(hwnd, file.title.c_str());
    SetDlgItemText(hwnd, kTitleId, topic.title.c_str());
    SetDlgItemText(hwnd, kBodyId, topic.text.c_str());
    if (auto* st = ExtraRecord<HelpWindowState>(hwnd))
        st->scroll = 0;
    LayOut(hwnd);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

const HelpTopic* FindTopic(const HelpFile& file, UINT command, DWORD data) {
    if (command != HELP_CONTEXT && command != HELP_CONTEXTPOPUP)
        return &file.topics.front();
    for (const HelpTopic& topic : file.topics) {
        if (topic.context == data)
            return &topic;
    }
    return nullptr;
}

void Trace(const std::string& file, UINT command, DWORD data, const char* outcome) {
    std::string line = "help " + file + " " + CommandName(command);
    if (command == HELP_CONTEXT || command == HELP_CONTEXTPOPUP)
        line += " " + std::to_string(data);
    kernel::TraceLine(line + ": " + outcome);
}

}  // namespace

std::optional<HelpFile> ParseHelpFile(const std::string& text) {
    HelpFile file;
    std::istringstream lines(text);
    std::string raw;
    bool paragraphOpen = false;
    while (std::getline(lines, raw)) {
        std::string line = Trim(raw);
        if (!line.empty() && line[0] == ';')
            continue;
        if (line.rfind(".title", 0) == 0) {
            file.title = Trim(line.substr(6));
        } else if (line.rfind(".topic", 0) == 0) {
            std::istringstream head(line.substr(6));
            HelpTopic topic;
            if (!(head >> topic.context))
                continue;
            std::getline(head, topic.title);
            topic.title = Trim(topic.title);
            file.topics.push_back(std::move(topic));
            paragraphOpen = false;
        } else if (!file.topics.empty()) {
            AddLine(file.topics.back(), line, paragraphOpen);
        }
    }
    if (file.topics.empty())
        return std::nullopt;
    if (file.title.empty())
        file.title = "Help";
    return file;
}

namespace {

LRESULT CALLBACK HelpWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* st = ExtraRecord<HelpWindowState>(hwnd);
    if (!st)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            *st = HelpWindowState{HelpFont(-13, FW_BOLD), HelpFont(-11, 400)};
            HWND title =
                CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                             0, 0, 0, 0, hwnd, kTitleId, 0, nullptr);
            HWND body = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
                                     0, 0, 0, hwnd, kBodyId, 0, nullptr);
            if (!title || !body)
                return -1;
            SendMessage(title, WM_SETFONT, st->titleFont, FALSE);
            SendMessage(body, WM_SETFONT, st->bodyFont, FALSE);
            return 0;
        }
        case WM_SIZE:
            LayOut(hwnd);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                DestroyWindow(hwnd);
            } else {
                Scroll(hwnd, wParam);
            }
            return 0;
        case WM_NCDESTROY:
            if (st->titleFont)
                DeleteObject(st->titleFont);
            if (st->bodyFont)
                DeleteObject(st->bodyFont);
            *st = HelpWindowState{};
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

const SystemClass kHelpClass = {
    .name = "W16Help",
    .style = CS_HREDRAW | CS_VREDRAW,
    .proc = HelpWindowProc,
    .wndExtra = sizeof(HelpWindowState),
    .cursor = IDC_ARROW,
    .backgroundIndex = COLOR_WINDOW + 1,
};

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

BOOL WINAPI WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData) {
    std::string name = lpszHelpFile && !IS_INTRESOURCE(lpszHelpFile) ? lpszHelpFile : "";
    if (fuCommand == HELP_QUIT) {
        if (HWND window = HelpWindow())
            DestroyWindow(window);
        Trace(name, fuCommand, dwData, "closed");
        return TRUE;
    }
    std::optional<std::string> text = name.empty() ? std::nullopt : ReadHelpFile(name);
    std::optional<HelpFile> file = text ? ParseHelpFile(*text) : std::nullopt;
    if (!file) {
        Trace(name, fuCommand, dwData, "no help file");
        return FALSE;
    }
    if (fuCommand == HELP_SETINDEX || fuCommand == HELP_SETWINPOS) {
        Trace(name, fuCommand, dwData, "noted");
        return TRUE;
    }
    const HelpTopic* topic = FindTopic(*file, fuCommand, dwData);
    HelpTopic missing{dwData, "Topic Not Found",
                      "This help file has no topic for the help asked for."};
    ShowTopic(*file, topic ? *topic : missing);
    Trace(name, fuCommand, dwData, topic ? "shown" : "no such topic");
    return TRUE;
}
