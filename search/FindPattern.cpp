#include "search/FindPattern.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// toupper of the default locale: only a to z change.
constexpr std::array<std::uint8_t, 256> kUpper = [] {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    return t;
}();

bool IsLetter(std::uint8_t b) { return kUpper[b] >= 'A' && kUpper[b] <= 'Z'; }

// One pattern byte as the candidate filter tests it: a data byte b passes
// when (b | fold) == want. Folding 0x20 into a letter takes both of its cases
// and no other byte.
struct ByteTest {
    std::uint8_t fold;
    std::uint8_t want;
};

ByteTest TestFor(std::uint8_t pattern, int ignoreCase)
{
    if (ignoreCase && IsLetter(pattern))
        return {0x20, static_cast<std::uint8_t>(pattern | 0x20)};
    return {0, pattern};
}

bool Passes(ByteTest t, std::uint8_t b) { return static_cast<std::uint8_t>(b | t.fold) == t.want; }

// Scans the candidates from q to `to`, ascending or descending. Only those
// whose first and last bytes pass the filter are compared whole.
struct Scan {
    const std::uint8_t* pattern;
    std::int32_t n;
    const std::uint8_t* data;
    int ignoreCase;
    ByteTest first;
    ByteTest last;

    bool Candidate(std::int32_t q) const
    {
        return Passes(first, data[q]) && Passes(last, data[q + n - 1]) && MatchAt(data + q, pattern, n, ignoreCase);
    }

#if defined(__SSE2__)
    // One bit per candidate base .. base + 63 whose first and last bytes pass.
    std::uint64_t Filter64(std::int32_t base) const
    {
        const __m128i fold1 = _mm_set1_epi8(static_cast<char>(first.fold));
        const __m128i want1 = _mm_set1_epi8(static_cast<char>(first.want));
        const __m128i fold2 = _mm_set1_epi8(static_cast<char>(last.fold));
        const __m128i want2 = _mm_set1_epi8(static_cast<char>(last.want));
        std::uint64_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            const auto* a = reinterpret_cast<const __m128i*>(data + base + 16 * k);
            const auto* b = reinterpret_cast<const __m128i*>(data + base + 16 * k + n - 1);
            const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(a), fold1), want1),
                                              _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(b), fold2), want2));
            bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hit))) << (16 * k);
        }
        return bits;
    }
#endif

    std::int32_t Down(std::int32_t q, std::int32_t to) const
    {
#if defined(__SSE2__)
        for (; q + 63 <= to; q += 64) {
            for (std::uint64_t bits = Filter64(q); bits; bits &= bits - 1) {
                const std::int32_t c = q + __builtin_ctzll(bits);
                if (MatchAt(data + c, pattern, n, ignoreCase))
                    return c;
            }
        }
#endif
        for (; q <= to; ++q)
            if (Candidate(q))
                return q;
        return -1;
    }

    std::int32_t Up(std::int32_t q, std::int32_t to) const
    {
#if defined(__SSE2__)
        // Rounds of the 64 candidates q - 63 .. q, tested from the highest.
        for (; q - 63 >= to; q -= 64) {
            const std::int32_t base = q - 63;
            for (std::uint64_t bits = Filter64(base); bits;) {
                const int bit = 63 - __builtin_clzll(bits);
                if (MatchAt(data + base + bit, pattern, n, ignoreCase))
                    return base + bit;
                bits &= ~(std::uint64_t{1} << bit);
            }
        }
#endif
        for (; q >= to; --q)
            if (Candidate(q))
                return q;
        return -1;
    }
};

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
    const Scan scan{pattern, n, data, ignoreCase, TestFor(pattern[0], ignoreCase),
                    TestFor(pattern[n - 1], ignoreCase)};
    if (direction == 0)
        return start > last ? -1 : scan.Down(start < 0 ? 0 : start, last);
    return start < 0 ? -1 : scan.Up(start > last ? last : start, 0);
}
