// The statements of a resource script: STRINGTABLE, ICON, DIALOG and resources of a type
// of the script's own read from files.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/rc/expression.h"
#include "tools/rc/layout.h"
#include "tools/rc/preprocessor.h"
#include "tools/rc/rc.h"

namespace w16rc {
namespace {

// Parses the token list of a script into resources. Icons, dialogs and string tables have parsers
// of their own, and a resource of another type takes its bytes from a named file. The whole script
// passes through the preprocessor first, so names in expressions are looked up in the macro table
// as it stands at the end of the script. Strings are gathered across tables and turned into blocks
// after the last statement, while other resources are added as they are met. Numbers are
// range-checked before they are narrowed, and a fault is thrown as an exception that ends the run.
constexpr std::uint16_t kIconType = 3;
constexpr std::uint16_t kDialogType = 5;
constexpr std::uint16_t kStringType = 6;
constexpr std::uint16_t kGroupIconType = 14;
// Both limits come from the layouts, which store the string length and the control count in one
// byte each.
constexpr std::size_t kMaxString = 255;
constexpr std::size_t kMaxItems = 255;

// Words of the resource language that this compiler does not take as a statement.
const char* const kUnsupported[] = {
    "ACCELERATORS", "BITMAP",       "CURSOR",      "DIALOGEX", "FONT",        "MENU",
    "MENUEX",       "MENUITEM",     "POPUP",       "RCDATA",   "VERSIONINFO", "MESSAGETABLE",
    "LANGUAGE",     "BEGIN",        "END",         "STYLE",    "CAPTION",     "CLASS",
    "CONTROL",      "LTEXT",        "CTEXT",       "RTEXT",    "PUSHBUTTON",  "DEFPUSHBUTTON",
    "CHECKBOX",     "AUTOCHECKBOX", "RADIOBUTTON", "GROUPBOX", "EDITTEXT",
};

// These words may stand after a type or STRINGTABLE; they are read and dropped, so they leave no
// trace in the resource.
const char* const kMemoryOptions[] = {"PRELOAD", "LOADONCALL",  "MOVEABLE", "MOVABLE",
                                      "FIXED",   "DISCARDABLE", "PURE",     "IMPURE",
                                      "SHARED",  "NONSHARED"};

// The short forms of controls: their class and the styles they add to the ones given.
struct ShortControl {
    const char* keyword;
    const char* className;
    // Names, not values: Constant looks each one up in the script's own macros.
    std::vector<const char*> styles;
    // False for a form whose statement starts with the id, as EDITTEXT does.
    bool hasText;
};
const ShortControl kShortControls[] = {
    {"LTEXT", "STATIC", {"SS_LEFT", "WS_GROUP"}, true},
    {"CTEXT", "STATIC", {"SS_CENTER", "WS_GROUP"}, true},
    {"RTEXT", "STATIC", {"SS_RIGHT", "WS_GROUP"}, true},
    {"PUSHBUTTON", "BUTTON", {"BS_PUSHBUTTON", "WS_TABSTOP"}, true},
    {"DEFPUSHBUTTON", "BUTTON", {"BS_DEFPUSHBUTTON", "WS_TABSTOP"}, true},
    {"CHECKBOX", "BUTTON", {"BS_CHECKBOX", "WS_TABSTOP"}, true},
    {"AUTOCHECKBOX", "BUTTON", {"BS_AUTOCHECKBOX", "WS_TABSTOP"}, true},
    {"RADIOBUTTON", "BUTTON", {"BS_RADIOBUTTON", "WS_TABSTOP"}, true},
    {"GROUPBOX", "BUTTON", {"BS_GROUPBOX"}, true},
    {"EDITTEXT", "EDIT", {"ES_LEFT", "WS_BORDER", "WS_TABSTOP"}, false},
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Describe(const Key& key) {
    return key.name.empty() ? std::to_string(key.id) : key.name;
}

std::string DescribeType(const Key& type) {
    if (!type.name.empty())
        return type.name;
    switch (type.id) {
        case kIconType:
            return "icon image";
        case kDialogType:
            return "dialog";
        case kStringType:
            return "string block";
        case kGroupIconType:
            return "icon";
        default:
            return "type " + std::to_string(type.id);
    }
}

// Handles one script in one run: Compile moves the resources out at the end, and the string table,
// icon ids and duplicate checks build on what was read before.
class Script {
  public:
    Script(const std::string& path, const ScriptOptions& options)
        : path_(path), dir_(std::filesystem::path(path).parent_path()), macros_(options) {}

    Compiled Compile() {
        std::vector<Token> tokens = macros_.Read(path_);
        Cursor cursor(tokens);
        while (!cursor.AtEnd()) Statement(cursor);
        // Must follow the last statement, as two STRINGTABLEs can fill slots of the same block.
        EmitStrings();
        Compiled out{std::move(resources_), macros_.files()};
        out.files.insert(out.files.end(), files_.begin(), files_.end());
        return out;
    }

  private:
    struct StringEntry {
        std::string text;
        Token at;
    };

    void Statement(Cursor& cursor) {
        const Token& first = cursor.Peek();
        if (first.IsKeyword("STRINGTABLE")) {
            cursor.Next();
            StringTable(cursor);
            return;
        }
        if (first.kind == Token::Kind::Punct || IsUnsupported(first))
            first.Fail("unknown statement '" + first.text + "'");
        Key name = ReadKey(cursor, "resource name");
        const Token& typeToken = cursor.Peek();
        if (typeToken.kind == Token::Kind::End)
            typeToken.Fail("expected a resource type after " + Describe(name));
        if (typeToken.IsKeyword("ICON")) {
            cursor.Next();
            SkipMemoryOptions(cursor);
            Icon(name, cursor, typeToken);
        } else if (typeToken.IsKeyword("DIALOG")) {
            cursor.Next();
            SkipMemoryOptions(cursor);
            DialogStatement(name, cursor, typeToken);
        } else if (typeToken.kind == Token::Kind::Punct || IsUnsupported(typeToken)) {
            // Without this, BITMAP would pass as a type name of the script's own and its file
            // would be stored unconverted.
            typeToken.Fail("unknown statement '" + typeToken.text + "'");
        } else {
            Key type = ReadKey(cursor, "resource type");
            SkipMemoryOptions(cursor);
            Add({type, name, ReadFile(cursor)}, typeToken);
        }
    }

    static bool IsUnsupported(const Token& token) {
        for (const char* word : kUnsupported) {
            if (token.IsKeyword(word))
                return true;
        }
        return false;
    }

    static void SkipMemoryOptions(Cursor& cursor) {
        // Each pass drops at most one option, since skipped stops further tries, and the loop ends
        // after a pass that finds none. Options may thus come in any order: LOADONCALL MOVEABLE
        // takes two passes and a last empty one.
        for (bool skipped = true; skipped;) {
            skipped = false;
            for (const char* option : kMemoryOptions)
                skipped = skipped || cursor.AcceptKeyword(option);
        }
    }

    static void ExpectBegin(Cursor& cursor) {
        if (!cursor.AcceptKeyword("BEGIN") && !cursor.AcceptPunct("{"))
            cursor.Peek().Fail("expected BEGIN");
    }

    static bool AcceptEnd(Cursor& cursor) {
        // The callers loop until this returns true, so the end of the input has to be a fault here
        // or they would run on past it.
        if (cursor.AtEnd())
            cursor.Peek().Fail("expected END before the end of the file");
        return cursor.AcceptKeyword("END") || cursor.AcceptPunct("}");
    }

    // A resource name or type: a number or a defined name gives an id, any other name or a
    // string a name in upper case.
    Key ReadKey(Cursor& cursor, const char* what) {
        const Token& token = cursor.Peek();
        Key key;
        // With #define IDI_APP 1 the word IDI_APP gives id 1; without that line it gives the name
        // IDI_APP.
        if (token.kind == Token::Kind::String ||
            (token.kind == Token::Kind::Identifier && !macros_.Find(token.text))) {
            key.name = Upper(cursor.Next().text);
            if (key.name.empty())
                token.Fail(std::string("empty ") + what);
            return key;
        }
        if (!StartsExpression(token))
            token.Fail(std::string("expected a ") + what);
        key.id = static_cast<std::uint16_t>(Number(cursor, 0, 0xFFFF, what));
        return key;
    }

    std::int64_t Number(Cursor& cursor, std::int64_t low, std::int64_t high, const char* what) {
        // A copy of the first token, because Evaluate moves the cursor past the expression and the
        // fault should point at its start.
        Token at = cursor.Peek();
        std::int64_t value = Evaluate(cursor, macros_, Names::Macros);
        if (value < low || value > high)
            at.Fail(std::string(what) + " " + std::to_string(value) + " out of range");
        return value;
    }
    std::int16_t Coordinate(Cursor& cursor) {
        return static_cast<std::int16_t>(Number(cursor, -32768, 32767, "coordinate"));
    }
    std::uint16_t Id(Cursor& cursor) {
        // Takes signed and unsigned spellings of a 16-bit value: -1 is stored as 0xFFFF.
        return static_cast<std::uint16_t>(Number(cursor, -32768, 65535, "id"));
    }
    std::uint32_t Style(Cursor& cursor) {
        // Both signs are let in for the same reason as with ids; -1 becomes 0xFFFFFFFF.
        return static_cast<std::uint32_t>(Number(cursor, INT32_MIN, UINT32_MAX, "style"));
    }

    // The value of a constant the compiler adds by itself, from the script's own headers.
    std::uint32_t Constant(const Token& at, const char* name) {
        if (!macros_.Find(name))
            at.Fail(std::string(name) + " is not defined (include windows.h)");
        // Builds a two-token expression, the name and an end, so that Evaluate expands the macro
        // as it would in the script. Both tokens copy at for its file and line.
        Token token = at;
        token.kind = Token::Kind::Identifier;
        token.text = name;
        Token end = at;
        end.kind = Token::Kind::End;
        std::vector<Token> tokens = {token, end};
        Cursor cursor(tokens);
        return static_cast<std::uint32_t>(Evaluate(cursor, macros_, Names::Macros));
    }

    Bytes ReadFile(Cursor& cursor) {
        const Token& token = cursor.Peek();
        std::string name = cursor.ExpectString("a quoted file name");
        // A relative name starts from the main script's folder, even in an included file; the
        // include folders are not searched.
        std::filesystem::path path =
            std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : dir_ / name;
        std::ifstream in(path, std::ios::binary);
        std::error_code error;
        if (!in || !std::filesystem::is_regular_file(path, error))
            token.Fail("cannot open file '" + name + "'");
        std::ostringstream buffer;
        buffer << in.rdbuf();
        std::string text = buffer.str();
        files_.push_back(path.string());
        return Bytes(text.begin(), text.end());
    }

    void Add(Resource resource, const Token& at) {
        // Type and name must both match, so icon image 1 and icon 1 can stand side by side.
        for (const Resource& other : resources_) {
            if (other.type == resource.type && other.name == resource.name) {
                at.Fail("duplicate " + DescribeType(resource.type) + " " + Describe(resource.name));
            }
        }
        resources_.push_back(std::move(resource));
    }

    void StringTable(Cursor& cursor) {
        SkipMemoryOptions(cursor);
        ExpectBegin(cursor);
        while (!AcceptEnd(cursor)) {
            Token at = cursor.Peek();
            std::uint16_t id = static_cast<std::uint16_t>(Number(cursor, 0, 0xFFFF, "string id"));
            cursor.AcceptPunct(",");
            std::string text = cursor.ExpectString("the string's text");
            if (text.size() > kMaxString)
                at.Fail("string " + std::to_string(id) + " is longer than 255 characters");
            // Ids are unique across all tables of the script, not just within one.
            if (strings_.count(id))
                at.Fail("duplicate string " + std::to_string(id));
            strings_[id] = {text, at};
        }
    }

    // The strings in blocks of 16: block id / 16 + 1 holds ids id & ~15 to id | 15.
    void EmitStrings() {
        // A new block starts as 16 empty strings, so ids the script leaves out get a zero length
        // byte.
        std::map<std::uint16_t, std::array<std::string, 16>> blocks;
        std::map<std::uint16_t, Token> firstAt;
        for (const auto& [id, entry] : strings_) {
            std::uint16_t block = static_cast<std::uint16_t>(id / 16 + 1);
            // Id 37 goes to block 37 / 16 + 1 = 3, slot 5.
            blocks[block][id % 16] = entry.text;
            // emplace keeps the first entry; as strings_ is sorted, that is the lowest id of the
            // block.
            firstAt.emplace(block, entry.at);
        }
        for (const auto& [block, strings] : blocks) {
            // Fails when the script already gave a resource of type 6 with this id from a file.
            Add({Key{kStringType, ""}, Key{block, ""}, StringBlock(strings)}, firstAt.at(block));
        }
    }

    void Icon(const Key& name, Cursor& cursor, const Token& at) {
        Bytes file = ReadFile(cursor);
        IconResources icon;
        std::string reason;
        // The group directory is written with ids counted up from nextIconId_, and the loop below
        // must hand out the same ones. Two images starting at 1 get 1 and 2, and the next icon
        // starts at 3.
        if (!SplitIcon(file, nextIconId_, icon, reason))
            at.Fail(reason);
        for (Bytes& image : icon.images)
            Add({Key{kIconType, ""}, Key{nextIconId_++, ""}, std::move(image)}, at);
        Add({Key{kGroupIconType, ""}, name, std::move(icon.group)}, at);
    }

    void DialogStatement(const Key& name, Cursor& cursor, const Token& at) {
        Dialog dialog;
        Coordinates(cursor, {&dialog.x, &dialog.y, &dialog.cx, &dialog.cy});
        // Tells a missing STYLE from STYLE 0; the default below applies to the first.
        bool styled = false;
        for (;;) {
            // The clauses come in any order, and a repeated one replaces the earlier value.
            if (cursor.AcceptKeyword("STYLE")) {
                dialog.style = Style(cursor);
                styled = true;
            } else if (cursor.AcceptKeyword("CAPTION")) {
                dialog.caption = cursor.ExpectString("the caption");
            } else if (cursor.AcceptKeyword("FONT")) {
                dialog.font = true;
                dialog.pointSize =
                    static_cast<std::uint16_t>(Number(cursor, 0, 0xFFFF, "point size"));
                cursor.ExpectPunct(",");
                dialog.face = cursor.ExpectString("the font's face name");
            } else if (cursor.AcceptKeyword("MENU")) {
                dialog.menu = Field(cursor);
            } else if (cursor.AcceptKeyword("CLASS")) {
                dialog.className = cursor.ExpectString("the class name");
            } else {
                break;
            }
        }
        if (!styled)
            dialog.style =
                Constant(at, "WS_POPUP") | Constant(at, "WS_BORDER") | Constant(at, "WS_SYSMENU");
        // Comes after the style is settled, so the bit is added to a given style and to the
        // default alike.
        if (dialog.font)
            dialog.style |= Constant(at, "DS_SETFONT");
        ExpectBegin(cursor);
        while (!AcceptEnd(cursor)) {
            Token itemAt = cursor.Peek();
            dialog.items.push_back(Item(cursor));
            if (dialog.items.size() > kMaxItems)
                itemAt.Fail("a dialog holds at most 255 controls");
        }
        Add({Key{kDialogType, ""}, name, DialogTemplate(dialog)}, at);
    }

    // A name field (menu, control text): a string, or a number that the template holds as
    // an ordinal.
    NameOrOrdinal Field(Cursor& cursor) {
        NameOrOrdinal field;
        if (cursor.Peek().kind == Token::Kind::String) {
            field.name = cursor.ExpectString("a name");
        } else {
            field.ordinal = true;
            field.id = Id(cursor);
        }
        return field;
    }

    DialogItem Item(Cursor& cursor) {
        Token at = cursor.Next();
        DialogItem item;
        // Every control gets these two; styles given in the script are or-ed in and cannot take
        // them away.
        std::uint32_t style = Constant(at, "WS_CHILD") | Constant(at, "WS_VISIBLE");
        if (at.IsKeyword("CONTROL")) {
            item.text = Field(cursor);
            cursor.ExpectPunct(",");
            item.id = Id(cursor);
            cursor.ExpectPunct(",");
            ControlClass(cursor, item);
            cursor.ExpectPunct(",");
            style |= Style(cursor);
            cursor.ExpectPunct(",");
            Rectangle(cursor, item);
        } else if (at.IsKeyword("ICON")) {
            item.text = Field(cursor);
            cursor.ExpectPunct(",");
            item.id = Id(cursor);
            cursor.ExpectPunct(",");
            Coordinates(cursor, {&item.x, &item.y});
            // An icon control is a STATIC, class byte 0x82, whose text field refers to the icon.
            item.classCode = PredefinedClass("STATIC");
            style |= Constant(at, "SS_ICON");
            // Size and style are optional, but a style can follow a size and not stand in for it;
            // without a size cx and cy stay 0.
            if (cursor.AcceptPunct(",")) {
                Coordinates(cursor, {&item.cx, &item.cy});
                if (cursor.AcceptPunct(","))
                    style |= Style(cursor);
            }
        } else {
            // Looks up the short form by keyword; LTEXT "Hi", 5, 0, 0, 20, 8 ends as class 0x82
            // with SS_LEFT and WS_GROUP added.
            const ShortControl* form = nullptr;
            for (const ShortControl& candidate : kShortControls) {
                if (at.IsKeyword(candidate.keyword))
                    form = &candidate;
            }
            if (!form)
                at.Fail("unknown statement '" + at.text + "' in a dialog");
            if (form->hasText) {
                item.text = Field(cursor);
                cursor.ExpectPunct(",");
            }
            item.id = Id(cursor);
            cursor.ExpectPunct(",");
            Rectangle(cursor, item);
            item.classCode = PredefinedClass(form->className);
            for (const char* name : form->styles) style |= Constant(at, name);
            if (cursor.AcceptPunct(","))
                style |= Style(cursor);
        }
        item.style = style;
        return item;
    }

    static void ControlClass(Cursor& cursor, DialogItem& item) {
        const Token& token = cursor.Next();
        if (token.kind != Token::Kind::String && token.kind != Token::Kind::Identifier)
            token.Fail("expected a class name");
        // The word is used as written, with no macro lookup. button and BUTTON both give 0x80; a
        // class outside the table keeps its own letter case.
        item.classCode = PredefinedClass(token.text);
        if (!item.classCode)
            item.className = token.text;
    }

    void Rectangle(Cursor& cursor, DialogItem& item) {
        Coordinates(cursor, {&item.x, &item.y, &item.cx, &item.cy});
    }

    // Coordinates separated by commas.
    void Coordinates(Cursor& cursor, std::initializer_list<std::int16_t*> values) {
        // Commas are expected between values and not after the last, which leaves the caller to
        // decide on an optional one.
        bool first = true;
        for (std::int16_t* value : values) {
            if (!first)
                cursor.ExpectPunct(",");
            first = false;
            *value = Coordinate(cursor);
        }
    }

    std::string path_;
    std::filesystem::path dir_;
    Preprocessor macros_;
    std::vector<Resource> resources_;
    std::map<std::uint16_t, StringEntry> strings_;
    // Shared by all icons of the script, so that image ids do not repeat between them.
    std::uint16_t nextIconId_ = 1;
    std::vector<std::string> files_;
};

}  // namespace

// Faults leave as Error exceptions, so the caller gets a complete result or none.
Compiled CompileScript(const std::string& path, const ScriptOptions& options) {
    return Script(path, options).Compile();
}

}  // namespace w16rc
