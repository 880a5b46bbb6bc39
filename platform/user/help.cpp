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
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

constexpr const char* kHelpClass = "W16Help";
constexpr std::size_t kMaxHelpFile = 1 << 20;
constexpr WORD kTitleId = 1;
constexpr WORD kBodyId = 2;
constexpr int kPad = 8;
constexpr int kTitleHeight = 32;       // the title's row, its padding included
constexpr int kLine = 13;              // one line of the text, for the arrow keys
constexpr int kTextColumns = 64;       // the text's width in average characters
constexpr int kProvisionalSize = 200;  // the new window's size before it is fitted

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
        // Unknown commands are traced by number, 0x123 as "command 0x0123". The longest such text,
        // with eight digits, takes 19 of the 24 bytes.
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

// The carriage return is among the blanks because the file is read in binary, where lines ended by
// CR and LF keep the CR.
std::string Trim(const std::string& s) {
    std::size_t first = s.find_first_not_of(" \t\r");
    // A line of blanks has no first character to start from, and substr would throw on that
    // position.
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Paragraph lines joined with blanks, paragraphs with a blank line between them.
void AddLine(HelpTopic& topic, const std::string& line, bool& paragraphOpen) {
    // An empty line writes nothing and just closes the paragraph; the separator comes with the
    // next text. So "a", "b", two empty lines and "c" give "a b", a blank line and "c", and empty
    // lines at either end of a topic leave no trace.
    if (line.empty()) {
        paragraphOpen = false;
        return;
    }
    if (!topic.text.empty())
        topic.text += paragraphOpen ? " " : "\n\n";
    topic.text += line;
    paragraphOpen = true;
}

// A negative height asks for the height of the characters, not of the whole cell. The caller owns
// the font.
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
    // The control's own font is used, as the line breaks and so the height depend on it.
    HGDIOBJ old = SelectObject(hdc, static_cast<HFONT>(SendMessage(body, WM_GETFONT, 0, 0)));
    RECT r{0, 0, static_cast<int16_t>(width), 0};
    // DT_CALCRECT draws nothing: it keeps the width and sets the bottom to the height needed. The
    // other flags follow the body's styles, with wrapping and '&' as a plain character.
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
    // In a client area 200 high the text starts at 40 and has room for 152, with the padding kept
    // free below.
    int top = kPad + kTitleHeight, room = std::max(0, r.bottom - top - kPad);
    HWND body = GetDlgItem(hwnd, kBodyId);
    int needed = TextHeight(body, width);
    // Callers may set any scroll and rely on this clamp. Text 400 high in room for 152 scrolls
    // from 0 to 248; text that fits stays at 0.
    st->scroll = static_cast<int16_t>(std::clamp<int>(st->scroll, 0, std::max(0, needed - room)));
    MoveWindow(GetDlgItem(hwnd, kTitleId), kPad, kPad, width, kTitleHeight - kPad, TRUE);
    // The control is as tall as its whole text and is moved up as a piece, so scrolling needs no
    // drawing code of its own.
    MoveWindow(body, kPad, top - st->scroll, width, std::max(needed, room), TRUE);
}

void Scroll(HWND hwnd, WPARAM key) {
    auto* st = ExtraRecord<HelpWindowState>(hwnd);
    if (!st)
        return;
    RECT r;
    GetClientRect(hwnd, &r);
    // A page is the visible text less one line, which stays in view as a link: 152 - 13 = 139 for
    // a client area 200 high. In a very low window it is still one line.
    int page = std::max(kLine, r.bottom - kTitleHeight - 2 * kPad - kLine);
    switch (key) {
        case VK_UP:
            // May go below 0 here; LayOut brings it back into range.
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
            // The largest value the field holds; LayOut cuts it to the real end of the text.
            st->scroll = 0x7FFF;
            break;
        default:
            // Other keys leave without a new layout.
            return;
    }
    LayOut(hwnd);
}

// Looked up each time instead of kept, so there is no handle to go stale when the user closes the
// window.
HWND HelpWindow() {
    return FindWindow(kHelpClass, nullptr);
}

int WidthOf(HWND control, const char* text) {
    HDC hdc = GetDC(control);
    if (!hdc)
        return 0;
    HGDIOBJ old = SelectObject(hdc, static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)));
    int width = LOWORD(GetTextExtent(hdc, text, lstrlen(text)));
    SelectObject(hdc, old);
    ReleaseDC(control, hdc);
    return width;
}

// How much wider and taller the window is than its client area: its frame and caption.
SIZE FrameExtent(HWND hwnd) {
    RECT frame, client;
    GetWindowRect(hwnd, &frame);
    GetClientRect(hwnd, &client);
    return SIZE{static_cast<int16_t>(frame.right - frame.left - client.right),
                static_cast<int16_t>(frame.bottom - frame.top - client.bottom)};
}

// The window's size when it is `width` wide: as tall as the title and the text need at
// that width, both within the screen (a longer text scrolls).
SIZE FittedSize(HWND hwnd, int width) {
    const SIZE screen = TheUser().screen();
    const SIZE frame = FrameExtent(hwnd);
    width = std::min<int>(std::max(width, frame.cx + 2 * kPad + 1), screen.cx);
    int text = TextHeight(GetDlgItem(hwnd, kBodyId), width - frame.cx - 2 * kPad);
    int height = frame.cy + kPad + kTitleHeight + text + kPad;
    return SIZE{static_cast<int16_t>(width),
                static_cast<int16_t>(std::min<int>(height, screen.cy))};
}

// The width the topic reads best at: lines of about kTextColumns characters, wide enough
// for its title.
int PreferredWidth(HWND hwnd) {
    char title[256];
    GetDlgItemText(hwnd, kTitleId, title, sizeof title);
    HWND body = GetDlgItem(hwnd, kBodyId);
    int columns =
        kTextColumns * BaseUnitsOf(static_cast<HFONT>(SendMessage(body, WM_GETFONT, 0, 0))).cx;
    int text = std::max(columns, WidthOf(GetDlgItem(hwnd, kTitleId), title));
    return text + 2 * kPad + FrameExtent(hwnd).cx;
}

RECT RectAt(int x, int y, SIZE size) {
    return RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + size.cx),
                static_cast<int16_t>(y + size.cy)};
}

// Whole on the screen; a place that wrapped past the coordinates' range is not.
bool OnScreen(const RECT& r) {
    const SIZE screen = TheUser().screen();
    return r.left >= 0 && r.top >= 0 && r.right <= screen.cx && r.bottom <= screen.cy &&
           r.left < r.right && r.top < r.bottom;
}

bool Covers(const RECT& r, const RECT& caller) {
    return r.left <= caller.left && r.top <= caller.top && r.right >= caller.right &&
           r.bottom >= caller.bottom;
}

// A size's place with its top-left as near to (x, y) as the screen allows.
RECT KeptOnScreen(int x, int y, SIZE size) {
    const SIZE screen = TheUser().screen();
    return RectAt(std::clamp<int>(x, 0, std::max(0, screen.cx - size.cx)),
                  std::clamp<int>(y, 0, std::max(0, screen.cy - size.cy)), size);
}

// Where the help window goes beside `caller`: to its right, its left, below or above it,
// the first of these that the screen holds whole; otherwise against the screen's edge on
// the side with more room, over part of the caller, and narrowed (and so taller) where it
// would cover the caller wholly, so that a third of the caller stays in sight.
RECT BesideCaller(HWND hwnd, const RECT& caller, int width) {
    const SIZE screen = TheUser().screen();
    SIZE size = FittedSize(hwnd, width);
    const RECT tries[] = {
        RectAt(caller.right + kPad, std::clamp<int>(caller.top, 0, screen.cy - size.cy), size),
        RectAt(caller.left - kPad - size.cx, std::clamp<int>(caller.top, 0, screen.cy - size.cy),
               size),
        RectAt(std::clamp<int>(caller.left, 0, screen.cx - size.cx), caller.bottom + kPad, size),
        RectAt(std::clamp<int>(caller.left, 0, screen.cx - size.cx), caller.top - kPad - size.cy,
               size),
    };
    for (const RECT& r : tries) {
        if (OnScreen(r))
            return r;
    }
    bool right = screen.cx - caller.right >= caller.left;
    RECT r = KeptOnScreen(right ? screen.cx : 0, caller.top, size);
    if (!Covers(r, caller))
        return r;
    int kept = std::max(1, (caller.right - caller.left) / 3);
    size = FittedSize(hwnd, right ? screen.cx - (caller.left + kept) : caller.right - kept);
    return KeptOnScreen(right ? screen.cx : 0, caller.top, size);
}

// The caller's top-level window, or null when it names none.
std::optional<RECT> CallerRect(HWND caller) {
    Window* w = caller ? TopLevelOf(PeekWindow(caller)) : nullptr;
    if (!w || w->hwnd == TheUser().desktop() || !IsShown(*w))
        return std::nullopt;
    return w->rect;
}

// A new window goes beside its caller (in the middle of the screen without one); a shown
// one keeps its place, fitted to the new topic.
RECT PlaceFor(HWND hwnd, HWND caller, bool fresh) {
    const SIZE screen = TheUser().screen();
    int width = PreferredWidth(hwnd);
    std::optional<RECT> callerRect = CallerRect(caller);
    if (fresh && callerRect)
        return BesideCaller(hwnd, *callerRect, width);
    SIZE size = FittedSize(hwnd, width);
    if (fresh)
        return KeptOnScreen((screen.cx - size.cx) / 2, (screen.cy - size.cy) / 2, size);
    RECT now;
    GetWindowRect(hwnd, &now);
    return KeptOnScreen(now.left, now.top, size);
}

// Shows the topic in the help window, made when there is none, and activates it: the help
// window is a program of its own that the user reads, scrolls and closes with the keys.
void ShowTopic(HWND caller, const HelpFile& file, const HelpTopic& topic) {
    HWND hwnd = HelpWindow();
    const bool fresh = !hwnd || !IsWindowVisible(hwnd);
    if (!hwnd) {
        hwnd = CreateWindowEx(0, kHelpClass, file.title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
                              kProvisionalSize, kProvisionalSize, 0, 0, 0, nullptr);
        if (!hwnd)
            return;
    }
    SetWindowText(hwnd, file.title.c_str());
    SetDlgItemText(hwnd, kTitleId, topic.title.c_str());
    SetDlgItemText(hwnd, kBodyId, topic.text.c_str());
    if (auto* st = ExtraRecord<HelpWindowState>(hwnd))
        st->scroll = 0;
    RECT r = PlaceFor(hwnd, caller, fresh);
    SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    LayOut(hwnd);
}

// Commands other than the two context ones get the first topic, so the file must have one, which
// ParseHelpFile ensures. Null means that no topic has the number; of several with the same number
// the first is taken. The result points into `file` and is valid as long as that is.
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
        line += ' ' + std::to_string(data);
    kernel::TraceLine(line + ": " + outcome);
}

}  // namespace

// Reads line by line: a ".title" line names the file, a ".topic" line opens a topic, and other
// lines add to the topic opened last. Text before the first topic is dropped.
std::optional<HelpFile> ParseHelpFile(const std::string& text) {
    HelpFile file;
    std::istringstream lines(text);
    std::string raw;
    bool paragraphOpen = false;
    while (std::getline(lines, raw)) {
        std::string line = Trim(raw);
        // Comment lines are skipped before AddLine sees them, so one inside a paragraph does not
        // break it.
        if (!line.empty() && line[0] == ';')
            continue;
        if (line.rfind(".title", 0) == 0) {
            file.title = Trim(line.substr(6));
        } else if (line.rfind(".topic", 0) == 0) {
            // ".topic 12 Printing a page" gives context 12 and the title "Printing a page". A line
            // without a number opens no topic, and the text after it goes on in the topic before.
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
    // A file without topics counts as no help file, so callers can take the first topic without a
    // check.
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
            // Both controls start with no size; LayOut gives them their places. SS_NOPREFIX shows
            // '&' as it is written.
            HWND title =
                CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                             0, 0, 0, 0, hwnd, kTitleId, 0, nullptr);
            HWND body = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
                                     0, 0, 0, hwnd, kBodyId, 0, nullptr);
            // -1 makes the creation fail, and ShowTopic then gives up without a window.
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
        // By this message the child controls are gone, so neither font is still in use when it is
        // deleted.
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

// The redraw styles repaint the whole window on a change of size, as the text then wraps
// differently.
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
    ShowTopic(hwnd, *file, topic ? *topic : missing);
    Trace(name, fuCommand, dwData, topic ? "shown" : "no such topic");
    return TRUE;
}
