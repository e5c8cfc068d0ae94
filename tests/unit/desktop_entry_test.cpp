// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a launcher does with one Exec argument: undo the string-value escapes,
// then the quoting, then turn %% back into %.
std::string ReadBackExecArgument(const std::string& written)
{
    // First pass: \n, \t and \r become control characters, and any other escaped character stands
    // for itself, so four backslashes come out as two. A lone backslash at the very end is copied
    // as it is.
    std::string value;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size()) {
            const char next = written[++i];
            value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            value += written[i];
        }
    }

    // Second pass: quotes count only when they enclose the whole value; otherwise the text passes
    // through unchanged.
    std::string unquoted;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            // The bound stops a backslash just before the closing quote from escaping that quote,
            // which would pull it into the result.
            if (value[i] == '\\' && i + 2 < value.size()) {
                ++i;
            }
            unquoted += value[i];
        }
    } else {
        unquoted = value;
    }

    // Third pass: the first percent sign is kept and its twin skipped, so 100%%/c reads as 100%/c.
    // A single one stays.
    std::string arg;
    for (std::size_t i = 0; i < unquoted.size(); ++i) {
        arg += unquoted[i];
        if (unquoted[i] == '%' && i + 1 < unquoted.size() && unquoted[i + 1] == '%') {
            ++i;
        }
    }
    return arg;
}

// The two layers of escaping multiply: one backslash in the path is doubled by the quoting and
// doubled again as a string value, giving four. A double quote gets one backslash from the
// quoting, which the second layer turns into two. A newline is escaped by the second layer alone.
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
        // The exact text pins the format; reading it back shows that a launcher would recover the
        // original path.
        EXPECT_EQ(ReadBackExecArgument(quoted), row.arg) << row.name;
    }
}

TEST(DesktopEntryQuote, EveryReservedCharacterForcesQuotes)
{
    // Only the two ends are checked, since what stands between them differs by character. The
    // failure message prints the code because a tab or newline would not show.
    for (char c : std::string(" \t\n\"'\\><~|&;$*?#()`")) {
        const std::string quoted = QuoteExecArgument(std::string("a") + c + "b");
        EXPECT_EQ(quoted.front(), '"') << "char code " << int(c);
        EXPECT_EQ(quoted.back(), '"') << "char code " << int(c);
    }
}

TEST(DesktopEntryText, ListsOpenPrintAndDdeValuesAndKeepsOutOfMenus)
{
    const std::string expected =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Velm Calvora\n"
        "NoDisplay=true\n"
        "Icon=io.example.Calvora\n"
        "TryExec=/opt/Velm Tools/calvora\n"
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
    // The whole text is compared, so the order of the keys and the blank line between the groups
    // count too.
    const std::string text = HexFileDesktopEntry("/opt/Velm Tools/calvora", "io.example.Calvora");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find("MimeType"), std::string::npos);
}

TEST(DesktopEntryText, BothExecLinesUseTheQuotedPathAndTryExecThePlainOne)
{
    // Quoting changes every special character here: the percent sign is doubled, and the space,
    // quotes, dollar and backslash call for quotes or escapes.
    const std::string path = R"(/opt/50% "odd" $dir\calvora)";
    const std::string quoted = QuoteExecArgument(path);
    const std::string text = HexFileDesktopEntry(path, "calvora");
    // The leading newline ties the match to the start of a line; without it, "Exec=" could also be
    // found inside "TryExec=".
    EXPECT_NE(text.find("\nExec=" + quoted + " %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=" + quoted + " /p %f\n"), std::string::npos) << text;
    // TryExec gets only the string-value escape: the backslash is doubled, while the percent sign,
    // quotes and dollar stay as they are.
    EXPECT_NE(text.find("\nTryExec=/opt/50% \"odd\" $dir\\\\calvora\n"), std::string::npos) << text;
}

} // namespace
