#include "search/BarPlacement.h"
#include "search/FindPattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kDown = 0;
constexpr int kUp = 1;

TEST(FindPattern, Cases)
{
    struct Case {
        const char* name;
        std::string data;
        std::string pattern;
        int direction;
        int ignoreCase;
        std::int32_t start;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"match at the start counts", "abcabc", "abc", kDown, 0, 0, 0},
        {"next match down", "abcabc", "abc", kDown, 0, 1, 3},
        {"overlap 0", "AAAA", "AA", kDown, 0, 0, 0},
        {"overlap 1", "AAAA", "AA", kDown, 0, 1, 1},
        {"overlap 2", "AAAA", "AA", kDown, 0, 2, 2},
        {"no room past the last match", "AAAA", "AA", kDown, 0, 3, -1},
        {"would run past the end", "xxAB", "ABC", kDown, 0, 0, -1},
        {"down from a negative start", "xAB", "AB", kDown, 0, -5, 1},
        {"down from beyond the end", "xAB", "AB", kDown, 0, 9, -1},
        {"first byte matches, rest not", "ABxABC", "ABC", kDown, 0, 0, 3},
        {"up from the caret", "abcabc", "abc", kUp, 0, 2, 0},
        {"up from a match counts it", "abcabc", "abc", kUp, 0, 3, 3},
        {"up from beyond the end starts at size - n", "abcabc", "abc", kUp, 0, 100, 3},
        {"up from a negative start", "abc", "abc", kUp, 0, -1, -1},
        {"up overlap", "AAAA", "AA", kUp, 0, 1, 1},
        {"up nothing", "xxxx", "ab", kUp, 0, 3, -1},
        {"case matters without ignore", "xxABC", "abc", kDown, 0, 0, -1},
        {"ignore case down", "xxABC", "abc", kDown, 1, 0, 2},
        {"ignore case up", "aBcxx", "AbC", kUp, 1, 4, 0},
        {"ignore case on hex-typed bytes", "xxABC", "\x61\x62\x63", kDown, 1, 0, 2},
        {"ignore case folds only a to z", "x[", "{", kDown, 1, 0, -1},
        {"high bytes are never folded", "x\xC9", "\xE9", kDown, 1, 0, -1},
        {"high bytes match themselves", "x\xE9\xFF", "\xE9\xFF", kUp, 1, 2, 1},
        {"pattern longer than the data", "ab", "abc", kDown, 0, 0, -1},
        {"empty pattern finds nothing", "abc", "", kDown, 0, 0, -1},
        {"empty data", "", "a", kUp, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.data.data());
        const auto* pattern = reinterpret_cast<const std::uint8_t*>(c.pattern.data());
        EXPECT_EQ(FindPattern(pattern, static_cast<std::int32_t>(c.pattern.size()), data,
                              static_cast<std::int32_t>(c.data.size()), c.direction, c.ignoreCase, c.start),
                  c.expected)
            << c.name;
    }
}

TEST(PlaceBar, CentredAboveTheOwnerElseBelowElseOnTheScreenBottom)
{
    const BarRect screen{0, 0, 1280, 1024};
    struct Case {
        const char* name;
        BarRect owner;
        BarPoint expected;
    };
    const Case cases[] = {
        {"room above", {100, 300, 701, 900}, {100 + 300 - 50, 260}},
        {"no room above: below", {0, 10, 600, 500}, {250, 501}},
        {"no room above or below: screen bottom", {0, 0, 1280, 1000}, {590, 984}},
    };
    for (const Case& c : cases) {
        const BarPoint p = PlaceBar(c.owner, screen, 100, 40);
        EXPECT_EQ(p.left, c.expected.left) << c.name;
        EXPECT_EQ(p.top, c.expected.top) << c.name;
    }
}

} // namespace
