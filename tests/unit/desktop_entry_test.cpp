#include "app/DesktopEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a launcher does with one Exec argument: undo the string-value escapes,
// then the quoting, then turn %% back into %.
std::string ReadBackExecArgument(const std::string& written)
{
    std::string value;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size()) {
            const char next = written[++i];
            value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            value += written[i];
        }
    }

    std::string unquoted;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            if (value[i] == '\\' && i + 2 < value.size()) {
                ++i;
            }
            unquoted += value[i];
        }
    } else {
        unquoted = value;
    }

    std::string arg;
    for (std::size_t i = 0; i < unquoted.size(); ++i) {
        arg += unquoted[i];
        if (unquoted[i] == '%' && i + 1 < unquoted.size() && unquoted[i + 1] == '%') {
            ++i;
        }
    }
    return arg;
}

TEST(DesktopEntryQuote, QuotesAndEscapesAsLaunchersExpect)
{
    struct Row {
        const char* name;
        std::string arg;
        std::string expected;
    };
    const Row rows[] = {
        {"plain", "/usr/bin/calvora", "/usr/bin/calvora"},
        {"space", "/opt/My Apps/calvora", R"("/opt/My Apps/calvora")"},
        {"double quote", R"(/opt/a"b)", R"("/opt/a\\"b")"},
        {"backslash", R"(/opt/a\b)", R"("/opt/a\\\\b")"},
        {"dollar", "/opt/$x", R"("/opt/\\$x")"},
        {"backtick", "/opt/a`b", R"("/opt/a\\`b")"},
        {"single quote needs no escape", "/opt/it's", R"("/opt/it's")"},
        {"percent alone needs no quotes", "/opt/100%/c", "/opt/100%%/c"},
        {"percent inside quotes", "/opt/100 %/c", R"("/opt/100 %%/c")"},
        {"newline", "/opt/a\nb", R"("/opt/a\nb")"},
        {"empty", "", R"("")"},
        {"all together", R"(/opt/My "Hex" \ $5 100%/calvora)",
         R"("/opt/My \\"Hex\\" \\\\ \\$5 100%%/calvora")"},
    };
    for (const Row& row : rows) {
        const std::string quoted = QuoteExecArgument(row.arg);
        EXPECT_EQ(quoted, row.expected) << row.name;
        EXPECT_EQ(ReadBackExecArgument(quoted), row.arg) << row.name;
        EXPECT_EQ(ExecProgram("[Desktop Entry]\nExec=" + quoted + " %f\n"), row.arg) << row.name;
    }
}

TEST(DesktopEntryQuote, EveryReservedCharacterForcesQuotes)
{
    for (char c : std::string(" \t\n\"'\\><~|&;$*?#()`")) {
        const std::string quoted = QuoteExecArgument(std::string("a") + c + "b");
        EXPECT_EQ(quoted.front(), '"') << "char code " << int(c);
        EXPECT_EQ(quoted.back(), '"') << "char code " << int(c);
    }
}

TEST(DesktopEntryText, ListsOpenPrintAndDdeValues)
{
    const std::string expected =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Velm Calvora\n"
        "Exec=\"/opt/Velm Tools/calvora\" %f\n"
        "Terminal=false\n"
        "Actions=Print;\n"
        "X-Calvora-DDE-Open=open(%1)\n"
        "X-Calvora-DDE-Print=print(%1)\n"
        "X-Calvora-DDE-Application=CALVORA\n"
        "\n"
        "[Desktop Action Print]\n"
        "Name=Print\n"
        "Exec=\"/opt/Velm Tools/calvora\" /p %f\n";
    const std::string text = HexFileDesktopEntry("/opt/Velm Tools/calvora", false);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find("MimeType"), std::string::npos);
}

TEST(DesktopEntryText, BothExecLinesUseTheQuotedPath)
{
    const std::string path = R"(/opt/50% "odd" $dir\calvora)";
    const std::string quoted = QuoteExecArgument(path);
    const std::string text = HexFileDesktopEntry(path, false);
    EXPECT_NE(text.find("\nExec=" + quoted + " %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=" + quoted + " /p %f\n"), std::string::npos) << text;
}

TEST(DesktopEntryText, HiddenEntryOnlyKeepsOutOfTheMenu)
{
    std::string text = HexFileDesktopEntry("/usr/bin/calvora", true);
    const std::string hiddenLine = "NoDisplay=true\n";
    const std::size_t at = text.find(hiddenLine);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_LT(at, text.find("[Desktop Action Print]")) << "belongs to the main group";
    text.erase(at, hiddenLine.size());
    EXPECT_EQ(text, HexFileDesktopEntry("/usr/bin/calvora", false));
}

TEST(DesktopEntryExec, FindsTheProgramOfTheMainGroup)
{
    struct Row {
        const char* name;
        std::string entry;
        std::string program;
    };
    const Row rows[] = {
        {"bare name", "[Desktop Entry]\nName=Velm Calvora\nExec=calvora %F\n", "calvora"},
        {"blanks around the equals sign", "[Desktop Entry]\nExec = /usr/bin/calvora\n", "/usr/bin/calvora"},
        {"no newline at the end", "[Desktop Entry]\nExec=/usr/bin/calvora", "/usr/bin/calvora"},
        {"an escaped blank still separates", "[Desktop Entry]\nExec=/opt/a\\sb/calvora %f\n", "/opt/a"},
        {"TryExec is another key", "[Desktop Entry]\nTryExec=/opt/other\nExec=calvora\n", "calvora"},
        {"only an action has one", "[Desktop Entry]\nName=x\n[Desktop Action Print]\nExec=calvora /p %f\n", ""},
        {"the main group's wins over a later action's",
         "[Desktop Entry]\nExec=/a/calvora\n[Desktop Action Print]\nExec=/b/calvora\n", "/a/calvora"},
        {"no Exec key", "[Desktop Entry]\nName=x\n", ""},
        {"empty text", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ExecProgram(row.entry), row.program) << row.name;
}

} // namespace
