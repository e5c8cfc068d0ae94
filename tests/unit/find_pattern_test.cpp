// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/BarPlacement.h"
#include "search/FindPattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

// Every offset where the pattern matches, by a plain scan with its own case folding.
std::vector<std::int32_t> PlainMatches(const std::vector<std::uint8_t>& pattern, const std::vector<std::uint8_t>& data,
                                       int ignoreCase)
{
    const auto fold = [&](std::uint8_t b) { return ignoreCase && b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b; };
    std::vector<std::int32_t> matches;
    for (std::size_t q = 0; q + pattern.size() <= data.size(); ++q) {
        std::size_t i = 0;
        while (i < pattern.size() && fold(data[q + i]) == fold(pattern[i]))
            ++i;
        if (i == pattern.size())
            matches.push_back(static_cast<std::int32_t>(q));
    }
    return matches;
}

// What the one-by-one scan from `start` finds, given every match.
std::int32_t Expected(const std::vector<std::int32_t>& matches, std::int32_t n, std::int32_t size, int direction,
                      std::int32_t start)
{
    if (direction == kDown) {
        const auto it = std::lower_bound(matches.begin(), matches.end(), std::max(start, 0));
        return start > size - n || it == matches.end() ? -1 : *it;
    }
    const auto it = std::upper_bound(matches.begin(), matches.end(), std::min(start, size - n));
    return start < 0 || it == matches.begin() ? -1 : *(it - 1);
}

std::int32_t Find(const std::vector<std::uint8_t>& pattern, const std::vector<std::uint8_t>& data, int direction,
                  int ignoreCase, std::int32_t start)
{
    return FindPattern(pattern.data(), static_cast<std::int32_t>(pattern.size()), data.data(),
                       static_cast<std::int32_t>(data.size()), direction, ignoreCase, start);
}

// Long data from a small alphabet of both cases, so that the 64-byte rounds
// meet many candidates, matches at their edges and near both ends.
TEST(FindPattern, SameResultsAsTheStraightScan)
{
    std::mt19937 random(7);
    const std::uint8_t alphabet[] = {'a', 'A', 'b', 'B', 0xE1, 0xC1, '[', '{'};
    const auto pick = [&] { return alphabet[random() % sizeof alphabet]; };
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> data(random() % 300);
        for (auto& b : data)
            b = random() % 4 ? pick() : static_cast<std::uint8_t>(random());
        std::vector<std::uint8_t> pattern(1 + random() % 5);
        for (auto& b : pattern)
            b = pick();
        const auto size = static_cast<std::int32_t>(data.size());
        const auto n = static_cast<std::int32_t>(pattern.size());
        for (int ignoreCase : {0, 1}) {
            const auto matches = PlainMatches(pattern, data, ignoreCase);
            for (int direction : {kDown, kUp}) {
                for (std::int32_t start = -1; start <= size + 1; start += 1 + static_cast<std::int32_t>(random() % 7)) {
                    ASSERT_EQ(Find(pattern, data, direction, ignoreCase, start),
                              Expected(matches, n, size, direction, start))
                        << "round " << round << " direction " << direction << " ignore case " << ignoreCase
                        << " start " << start;
                }
            }
        }
    }
}

// Data and patterns of two or three byte values, long enough that nearly
// every offset passing the filter sends the search on to its linear method,
// where it must step over no match.
TEST(FindPattern, DenseCandidatesGiveTheStraightScansResults)
{
    std::mt19937 random(11);
    const std::string alphabets[] = {"ab", "aAb", std::string("\0\1", 2)};
    for (int round = 0; round < 150; ++round) {
        const std::string& alphabet = alphabets[static_cast<std::size_t>(round) % std::size(alphabets)];
        const auto pick = [&] { return static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]); };
        std::vector<std::uint8_t> data(12000 + random() % 9000);
        // Stretches of one period as well as noise, so that long partial matches come up.
        const std::size_t period = 1 + random() % 4;
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = (i / 2000) % 2 && i >= period ? data[i - period] : pick();
        // A piece of the data, periodic when taken from a periodic stretch, sometimes with one byte changed;
        // every third one long enough to be compared many bytes at a time.
        const std::size_t from = random() % (data.size() - 64);
        const std::size_t length = 2 + random() % (round % 3 ? 14 : 62);
        std::vector<std::uint8_t> pattern(data.begin() + from, data.begin() + from + length);
        if (random() % 2)
            pattern[random() % pattern.size()] = pick();
        const auto size = static_cast<std::int32_t>(data.size());
        const auto n = static_cast<std::int32_t>(pattern.size());
        for (int ignoreCase : {0, 1}) {
            const auto matches = PlainMatches(pattern, data, ignoreCase);
            for (int direction : {kDown, kUp}) {
                for (int k = 0; k < 20; ++k) {
                    const auto start = static_cast<std::int32_t>(random() % (data.size() + 2)) - 1;
                    ASSERT_EQ(Find(pattern, data, direction, ignoreCase, start),
                              Expected(matches, n, size, direction, start))
                        << "round " << round << " direction " << direction << " ignore case " << ignoreCase
                        << " start " << start;
                }
            }
        }
    }
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// `size` bytes repeating `period`.
std::vector<std::uint8_t> Repeat(const std::string& period, std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(period[i % period.size()]);
    return data;
}

// `size` bytes drawn at random from `alphabet`.
std::vector<std::uint8_t> Draw(const std::string& alphabet, std::size_t size)
{
    std::mt19937 random(5);
    std::vector<std::uint8_t> data(size);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
    return data;
}

// Inputs on which a search that filters candidates by a few bytes meets a
// candidate at nearly every offset: runs of one byte, short periods, and
// patterns made of the commonest bytes. The data is long enough for the
// search to change its method on the way, and the pattern is planted where
// such changes happen: at the ends, at multiples of 4 KiB and past 1 MiB.
TEST(FindPattern, AdversarialInputsGiveTheStraightScansResults)
{
    constexpr std::size_t kLong = (std::size_t{1} << 20) + 70000;
    const std::string zeros4("\0\0\0\0", 4);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        std::string pattern;
    };
    const Case cases[] = {
        {"a run of zeros, 00 00 01 00", Repeat(std::string(1, '\0'), kLong), std::string("\0\0\1\0", 4)},
        {"a run of zeros, 01 00 00 00", Repeat(std::string(1, '\0'), kLong), std::string("\1\0\0\0", 4)},
        {"a run of zeros, zeros", Repeat(std::string(1, '\0'), 20000), zeros4},
        {"a run of a rare byte, that byte only", Repeat("\xAE", kLong), "\xAE\xAE\xAE\xAE\xAE\xAE\xAE"},
        {"a run of a rare byte, 00 among it", Repeat("\xAE", kLong), std::string("\xAE\xAE\0\xAE", 4)},
        {"letters of both cases, period 3 when folded", Repeat("aAb", kLong), "aAbAaBaAaAAbAab"},
        {"period 3, broken in the middle", Repeat("abc", kLong), "abcabcabcabcabcabcabcaabcabcabcabcabcabc"},
        {"period 3, broken at the end", Repeat("abc", kLong), "abcabcabcabcabcabcabcabcabcabcabcabcabb"},
        {"period 4 of rare bytes", Repeat("\xAE\xA7\xA6\x9B", kLong), "\xAE\xA7\xA6\x9B\xAE\xA7\xA6\x9B\xAE\xA6"},
        {"a periodic pattern, aab", Repeat("a", kLong), "aaaaaaaaaab"},
        {"a periodic pattern, abababac", Repeat("ab", kLong), "abababababac"},
        {"two rare bytes at random, the commonest at the end", Draw("\xAE\xA7", kLong),
         std::string("\xAE\xA7\xAE\xA7\xA7\xAE\xA7\0\0", 9)},
        {"two rare bytes at random, a pattern of them", Draw("\xAE\xA7", kLong), "\xAE\xA7\xAE\xA7\xAE\xA7\xA7\xA7"},
        {"first and last bytes the commonest", Repeat(std::string("\0\xFF\0\0\x48\0", 6), kLong),
         std::string("\0\xFF\0\0\x48\0\0\xFF\x89\0", 10)},
        {"period 3, a long pattern broken one byte before its end", Repeat("\x8B\x45\xE8", kLong), [] {
             std::string p(255, '\0');
             for (std::size_t i = 0; i < p.size(); ++i)
                 p[i] = "\x8B\x45\xE8"[i % 3];
             p[253] = p[254];
             return p;
         }()},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pattern = Bytes(c.pattern);
        const auto n = static_cast<std::int32_t>(pattern.size());
        std::vector<std::uint8_t> data = c.data;
        const auto size = static_cast<std::int32_t>(data.size());
        std::vector<std::int32_t> planted;
        for (std::int32_t at : {0, 4096 - n / 2, 4 * 4096 + 1, (1 << 20) + 4096 * 3 + 7, size / 2 + 5000, size - n})
            if (at >= 0 && at + n <= size)
                planted.push_back(at);
        for (std::int32_t at : planted)
            std::copy(pattern.begin(), pattern.end(), data.begin() + at);
        for (int ignoreCase : {0, 1}) {
            const auto matches = PlainMatches(pattern, data, ignoreCase);
            std::vector<std::int32_t> starts = {-1, 1, size / 3, size - n, size};
            for (std::int32_t at : planted)
                starts.insert(starts.end(), {at - 1, at, at + 1});
            // Down from 4 KiB and a little more before each match too: past
            // the first 4 KiB the match is met by the linear search, at every
            // place in a round of offsets that it looks at together.
            std::vector<std::int32_t> downStarts = starts;
            for (std::int32_t at : planted)
                for (std::int32_t d = 0; d <= 40; ++d)
                    downStarts.push_back(at - 4096 - d);
            for (int direction : {kDown, kUp}) {
                for (std::int32_t start : direction == kDown ? downStarts : starts) {
                    EXPECT_EQ(Find(pattern, data, direction, ignoreCase, start),
                              Expected(matches, n, size, direction, start))
                        << c.name << ", direction " << direction << ", ignore case " << ignoreCase << ", start "
                        << start;
                }
            }
        }
    }
}

// Data repeating the first 30 bytes of a long pattern, thick with candidates:
// the linear search meets each repeat as a near match that fails at byte 30,
// and its move from the last repeat lands exactly on the match.
TEST(FindPattern, TheLinearSearchsLongestMoveLandsOnTheMatch)
{
    std::string text = "\xFF";
    text += '\0';
    for (int i = 0; i < 20; ++i)
        text += "abc";
    const std::vector<std::uint8_t> pattern = Bytes(text);
    std::vector<std::uint8_t> data = Repeat(text.substr(0, 30), 30000);
    const std::int32_t at = 30 * 500;
    std::copy(pattern.begin(), pattern.end(), data.begin() + at);
    for (int ignoreCase : {0, 1})
        EXPECT_EQ(Find(pattern, data, kDown, ignoreCase, 0), at) << "ignore case " << ignoreCase;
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
