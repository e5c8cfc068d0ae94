#include "search/FindPattern.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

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

// How common each byte value is in binary files (programs, libraries, fonts,
// images): 0 the rarest, 255 the commonest. The filter tests the pattern's
// rarest bytes, so that on most data few candidates pass it.
constexpr std::uint8_t kRank[256] = {
    255, 251, 241, 232, 240, 230, 219, 202, 245, 189, 193, 183, 187, 179, 239, 250,
    236, 173, 158, 123, 160, 167,  95, 106, 213,  80,  73, 100, 139,  68,  88, 210,
    247, 121,  90,  75, 248, 161,  89,  85, 208, 162,  49,  66, 124, 140, 177,  76,
    218, 223, 168, 115, 156, 150, 102,  92, 198, 199, 129, 135, 144, 147,  53,  61,
    212, 246, 209, 185, 238, 226, 143, 149, 254, 233,  71, 103, 243, 195, 165, 111,
    200,  56, 133, 196, 194, 178, 132, 101, 148,  41,  82, 141, 153, 163,  84, 220,
    176, 224, 184, 201, 204, 234, 231, 166, 188, 217,  45, 110, 211, 186, 216, 222,
    207,  38, 225, 215, 244, 214, 152, 116, 169, 128,  46,  78, 172, 125,  94,  96,
    206, 120,  43, 235, 229, 228, 107,  51, 142, 252,  24, 249, 122, 237,  70,  60,
    182,  18,  19,  20,  83,  33,   9,  11,  77,  15,   6,   3,  37,  13,   4,  26,
    112,  27,  10,  17,  29,  14,   2,   1,  86,   5,  36,  12,  44,   8,   0,  22,
    109,  21,   7,  16,  64,  25, 114,  62, 145,  67, 113,  30,  98,  54, 134,  91,
    227, 197, 127, 190, 175, 170, 159, 203, 136, 118,  50,  23,  55,  32,  40,  28,
    157,  69, 130,  48,  35,  34,  57,  31, 155,  47,  39,  79,  42,  65,  72, 151,
    180,  87,  93,  52, 104,  58,  74, 105, 242, 205,  81, 171, 119,  97, 108, 164,
    181,  63, 126, 131,  59,  99, 174, 137, 191, 117, 138, 146, 154, 192, 221, 253,
};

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

int RankOf(std::uint8_t b, int ignoreCase)
{
    if (ignoreCase && IsLetter(b))
        return std::max(kRank[b | 0x20], kRank[b & ~0x20]);
    return kRank[b];
}

// The text the linear search reads: the data, or the data backwards from
// its end for the Up direction, case-folded under Ignore case.
template <bool Backwards, bool Fold>
struct Text {
    const std::uint8_t* base;  // Backwards: one past the last byte
    std::uint8_t operator[](std::int32_t i) const
    {
        const std::uint8_t b = Backwards ? base[-1 - i] : base[i];
        return Fold ? kUpper[b] : b;
    }
};

// The two-way string matching of Crochemore and Perrin: linear time and
// constant space whatever the data, for the stretches where the filter lets
// too many candidates through.
class TwoWay {
public:
    // The pattern is case-folded under Ignore case, and reversed for a
    // search over backwards text.
    TwoWay(const std::uint8_t* pattern, std::int32_t n, int ignoreCase, bool backwards)
        : p_(pattern, pattern + n)
    {
        if (backwards)
            std::reverse(p_.begin(), p_.end());
        if (ignoreCase)
            for (auto& b : p_)
                b = kUpper[b];
        // The critical factorisation: the later of the maximal suffixes
        // under the byte order and its reverse, with that suffix's period.
        const auto [forward, forwardPeriod] = MaximalSuffix(false);
        const auto [reverse, reversePeriod] = MaximalSuffix(true);
        suffix_ = forward > reverse ? forward : reverse;
        period_ = forward > reverse ? forwardPeriod : reversePeriod;
        const auto n1 = static_cast<std::size_t>(n);
        periodic_ = static_cast<std::size_t>(suffix_) + static_cast<std::size_t>(period_) <= n1
                    && std::memcmp(p_.data(), p_.data() + period_, static_cast<std::size_t>(suffix_)) == 0;
        if (!periodic_)
            period_ = std::max(suffix_, n - suffix_) + 1;
    }

    // The first alignment j in [j, to] at which the pattern equals
    // text[j .. j + n - 1], or -1. REQUIRES: to + n does not pass the text.
    template <class T>
    std::int32_t Search(T text, std::int32_t j, std::int32_t to) const
    {
        const std::uint8_t* p = p_.data();
        const auto n = static_cast<std::int32_t>(p_.size());
        const std::int32_t s = suffix_;
        // Periodic: the part of the right half already matched one period
        // ago need not be compared again.
        std::int32_t memory = 0;
        while (j <= to) {
            std::int32_t i = std::max(s, memory);
            while (i < n && p[i] == text[i + j])
                ++i;
            if (i < n) {
                j += i - s + 1;
                memory = 0;
                continue;
            }
            const std::int32_t low = periodic_ ? memory : 0;
            i = s - 1;
            while (i >= low && p[i] == text[i + j])
                --i;
            if (i < low)
                return j;
            j += period_;
            if (periodic_)
                memory = n - period_;
        }
        return -1;
    }

private:
    // Start of the pattern's maximal suffix under the byte order (or its
    // reverse), and the period of that suffix.
    std::pair<std::int32_t, std::int32_t> MaximalSuffix(bool reverseOrder) const
    {
        const auto n = static_cast<std::int32_t>(p_.size());
        std::int32_t before = -1;  // the suffix starts at before + 1
        std::int32_t j = 0, k = 1, period = 1;
        while (j + k < n) {
            const std::uint8_t a = p_[static_cast<std::size_t>(j + k)];
            const std::uint8_t b = p_[static_cast<std::size_t>(before + k)];
            if (reverseOrder ? a > b : a < b) {
                j += k;
                k = 1;
                period = j - before;
            } else if (a == b) {
                if (k != period) {
                    ++k;
                } else {
                    j += period;
                    k = 1;
                }
            } else {
                before = j++;
                k = period = 1;
            }
        }
        return {before + 1, period};
    }

    std::vector<std::uint8_t> p_;
    std::int32_t suffix_ = 0;
    std::int32_t period_ = 1;
    bool periodic_ = false;
};

// Candidates are taken in windows; a window in which more than kThick of
// them pass the filter hands the next kLinearStretch candidates to the
// linear search, after which the filter is tried again.
constexpr std::int32_t kWindow = 4096;
constexpr std::int32_t kThick = kWindow / 32;
constexpr std::int32_t kLinearStretch = std::int32_t{1} << 20;

// Scans the candidates from q to `to`, ascending or descending. Only those
// whose two filter bytes pass are compared whole.
class Scan {
public:
    Scan(const std::uint8_t* pattern, std::int32_t n, const std::uint8_t* data, std::int32_t size, int ignoreCase)
        : pattern_(pattern), n_(n), data_(data), size_(size), ignoreCase_(ignoreCase)
    {
        // The rarest byte, and the rarest of those that differ from it: in a
        // run of one byte value two tests of that value filter nothing.
        const auto rarest = [&](auto admit) {
            std::int32_t best = -1;
            for (std::int32_t i = 0; i < n; ++i)
                if (admit(i) && (best < 0 || RankOf(pattern[i], ignoreCase) < RankOf(pattern[best], ignoreCase)))
                    best = i;
            return best;
        };
        const auto fold = [&](std::int32_t i) { return ignoreCase ? kUpper[pattern[i]] : pattern[i]; };
        at1_ = rarest([](std::int32_t) { return true; });
        at2_ = rarest([&](std::int32_t i) { return fold(i) != fold(at1_); });
        if (at2_ < 0)
            at2_ = at1_ == 0 ? n - 1 : 0;
        test1_ = TestFor(pattern[at1_], ignoreCase);
        test2_ = TestFor(pattern[at2_], ignoreCase);
    }

    std::int32_t Down(std::int32_t q, std::int32_t to)
    {
        while (q <= to) {
            const std::int32_t windowEnd = q + std::min(to - q, kWindow - 1);
            std::int32_t passed = 0;
            if (const std::int32_t at = FilterDown(q, windowEnd, passed); at >= 0)
                return at;
            q = windowEnd + 1;
            if (passed > kThick && q <= to) {
                const std::int32_t end = q + std::min(to - q, kLinearStretch - 1);
                if (const std::int32_t at = LinearDown(q, end); at >= 0)
                    return at;
                q = end + 1;
            }
        }
        return -1;
    }

    std::int32_t Up(std::int32_t q, std::int32_t to)
    {
        while (q >= to) {
            const std::int32_t windowEnd = q - std::min(q - to, kWindow - 1);
            std::int32_t passed = 0;
            if (const std::int32_t at = FilterUp(q, windowEnd, passed); at >= 0)
                return at;
            q = windowEnd - 1;
            if (passed > kThick && q >= to) {
                const std::int32_t end = q - std::min(q - to, kLinearStretch - 1);
                if (const std::int32_t at = LinearUp(q, end); at >= 0)
                    return at;
                q = end - 1;
            }
        }
        return -1;
    }

private:
    bool Match(std::int32_t q) const { return MatchAt(data_ + q, pattern_, n_, ignoreCase_) != 0; }

    bool Candidate(std::int32_t q) const
    {
        return Passes(test1_, data_[q + at1_]) && Passes(test2_, data_[q + at2_]) && Match(q);
    }

#if defined(__SSE2__)
    // One bit per candidate base .. base + 63 whose two filter bytes pass.
    std::uint64_t Filter64(std::int32_t base) const
    {
        const __m128i fold1 = _mm_set1_epi8(static_cast<char>(test1_.fold));
        const __m128i want1 = _mm_set1_epi8(static_cast<char>(test1_.want));
        const __m128i fold2 = _mm_set1_epi8(static_cast<char>(test2_.fold));
        const __m128i want2 = _mm_set1_epi8(static_cast<char>(test2_.want));
        std::uint64_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            const auto* a = reinterpret_cast<const __m128i*>(data_ + base + 16 * k + at1_);
            const auto* b = reinterpret_cast<const __m128i*>(data_ + base + 16 * k + at2_);
            const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(a), fold1), want1),
                                              _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(b), fold2), want2));
            bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hit))) << (16 * k);
        }
        return bits;
    }
#endif

    // The first match in q .. to ascending, or -1; `passed` counts the
    // candidates that passed the filter.
    std::int32_t FilterDown(std::int32_t q, std::int32_t to, std::int32_t& passed) const
    {
#if defined(__SSE2__)
        for (; q + 63 <= to; q += 64) {
            std::uint64_t bits = Filter64(q);
            passed += __builtin_popcountll(bits);
            for (; bits; bits &= bits - 1) {
                const std::int32_t c = q + __builtin_ctzll(bits);
                if (Match(c))
                    return c;
            }
        }
#endif
        for (; q <= to; ++q) {
            if (Candidate(q))
                return q;
        }
        return -1;
    }

    // The same from q down to `to`, in rounds of the 64 candidates
    // q - 63 .. q tested from the highest.
    std::int32_t FilterUp(std::int32_t q, std::int32_t to, std::int32_t& passed) const
    {
#if defined(__SSE2__)
        for (; q - 63 >= to; q -= 64) {
            const std::int32_t base = q - 63;
            std::uint64_t bits = Filter64(base);
            passed += __builtin_popcountll(bits);
            while (bits) {
                const int bit = 63 - __builtin_clzll(bits);
                if (Match(base + bit))
                    return base + bit;
                bits &= ~(std::uint64_t{1} << bit);
            }
        }
#endif
        for (; q >= to; --q) {
            if (Candidate(q))
                return q;
        }
        return -1;
    }

    std::int32_t LinearDown(std::int32_t q, std::int32_t to)
    {
        if (!forward_)
            forward_.emplace(pattern_, n_, ignoreCase_, false);
        return ignoreCase_ ? forward_->Search(Text<false, true>{data_}, q, to)
                           : forward_->Search(Text<false, false>{data_}, q, to);
    }

    // Backwards, the alignment q of the data is size - n - q of the text.
    std::int32_t LinearUp(std::int32_t q, std::int32_t to)
    {
        if (!backward_)
            backward_.emplace(pattern_, n_, ignoreCase_, true);
        const std::int32_t flip = size_ - n_;
        const std::uint8_t* end = data_ + size_;
        const std::int32_t at = ignoreCase_ ? backward_->Search(Text<true, true>{end}, flip - q, flip - to)
                                            : backward_->Search(Text<true, false>{end}, flip - q, flip - to);
        return at < 0 ? -1 : flip - at;
    }

    const std::uint8_t* pattern_;
    std::int32_t n_;
    const std::uint8_t* data_;
    std::int32_t size_;
    int ignoreCase_;
    std::int32_t at1_ = 0;
    std::int32_t at2_ = 0;
    ByteTest test1_{};
    ByteTest test2_{};
    std::optional<TwoWay> forward_;
    std::optional<TwoWay> backward_;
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
    Scan scan(pattern, n, data, size, ignoreCase);
    if (direction == 0)
        return start > last ? -1 : scan.Down(start < 0 ? 0 : start, last);
    return start < 0 ? -1 : scan.Up(start > last ? last : start, 0);
}
