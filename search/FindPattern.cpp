#include "search/FindPattern.h"

#include <array>
#include <cstring>

namespace {

// toupper of the default locale: only a to z change.
constexpr std::array<std::uint8_t, 256> kUpper = [] {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    return t;
}();

} // namespace

int MatchAt(const std::uint8_t* data, const std::uint8_t* pattern, std::int32_t n, int ignoreCase)
{
    if (!ignoreCase)
        return std::memcmp(data, pattern, static_cast<std::size_t>(n)) == 0 ? 1 : 0;
    for (std::int32_t i = 0; i < n; ++i)
        if (kUpper[data[i]] != kUpper[pattern[i]])
            return 0;
    return 1;
}

std::int32_t FindPattern(const std::uint8_t* pattern, std::int32_t n, const std::uint8_t* data, std::int32_t size,
                         int direction, int ignoreCase, std::int32_t start)
{
    if (n <= 0 || n > size)
        return -1;
    const std::int32_t last = size - n;  // the last offset where a whole match fits
    const std::uint8_t first = ignoreCase ? kUpper[pattern[0]] : pattern[0];

    if (direction == 0) {
        if (start > last)
            return -1;
        std::int32_t q = start < 0 ? 0 : start;
        if (!ignoreCase) {
            // The first-byte test, done by memchr a word at a time.
            while (q <= last) {
                const void* hit = std::memchr(data + q, first, static_cast<std::size_t>(last - q + 1));
                if (!hit)
                    return -1;
                q = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - data);
                if (MatchAt(data + q, pattern, n, 0))
                    return q;
                ++q;
            }
            return -1;
        }
        for (; q <= last; ++q)
            if (kUpper[data[q]] == first && MatchAt(data + q, pattern, n, 1))
                return q;
        return -1;
    }

    if (start < 0)
        return -1;
    for (std::int32_t q = start > last ? last : start; q >= 0; --q) {
        const std::uint8_t b = ignoreCase ? kUpper[data[q]] : data[q];
        if (b == first && MatchAt(data + q, pattern, n, ignoreCase))
            return q;
    }
    return -1;
}
