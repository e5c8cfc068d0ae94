// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FindPattern.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

// The pattern's bytes that the linear search looks at first, many
// alignments at a time: where its comparison starts, the last two, and some
// between, so that on data of few byte values few alignments pass.
constexpr int kProbes = 8;
struct Probe {
    std::array<std::int64_t, kProbes> at{};
    std::array<std::uint8_t, kProbes> want{};
    Probe() = default;
    Probe(const std::uint8_t* p, std::int64_t n, std::int64_t s)
    {
        at = {s, std::min(s + 1, n - 1), n - 1, std::max<std::int64_t>(n - 2, 0)};
        for (int k = 4; k < kProbes; ++k)
            at[static_cast<std::size_t>(k)] =
                static_cast<std::int64_t>(std::int64_t{n - 1} * (k - 3) / (kProbes - 3));
        for (int k = 0; k < kProbes; ++k)
            want[static_cast<std::size_t>(k)] = p[at[static_cast<std::size_t>(k)]];
    }
    template <class T>
    bool Passes(const T& text, std::int64_t j) const
    {
        for (int k = 0; k < kProbes; ++k)
            if (text[j + at[static_cast<std::size_t>(k)]] != want[static_cast<std::size_t>(k)])
                return false;
        return true;
    }
};

// The text the linear search reads: the data, or the data backwards from
// its end for the Up direction, case-folded under Ignore case.
template <bool Backwards, bool Fold>
struct Text {
    const std::uint8_t* base;  // Backwards: one past the last byte
    std::uint8_t operator[](std::int64_t i) const
    {
        const std::uint8_t b = Backwards ? base[-1 - i] : base[i];
        return Fold ? kUpper[b] : b;
    }
#if defined(__SSE2__)
    // The 16 bytes of forward text from i, case-folded under Fold.
    __m128i Load16(std::int64_t i) const
    {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        if constexpr (Fold) {
            const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(t, _mm_set1_epi8('a' - 1)),
                                                _mm_cmplt_epi8(t, _mm_set1_epi8('z' + 1)));
            t = _mm_sub_epi8(t, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
        }
        return t;
    }
#endif
    // The first i' from i below n at which p[i'] differs from the text at
    // i' + j, or n. Forwards, past the first bytes, it compares 16 at a time:
    // a long pattern that nearly matches everywhere is compared about once
    // per byte of data.
    std::int64_t Agree(const std::uint8_t* p, std::int64_t i, std::int64_t n, std::int64_t j) const
    {
        // Most alignments differ within their first bytes.
        for (const std::int64_t first = std::min(i + 8, n); i < first; ++i)
            if (p[i] != (*this)[i + j])
                return i;
#if defined(__SSE2__)
        if constexpr (!Backwards) {
            for (; i + 16 <= n; i += 16) {
                const auto same = static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_cmpeq_epi8(Load16(i + j), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)))));
                if (same != 0xFFFF)
                    return i + __builtin_ctz(~same);
            }
        }
#endif
        while (i < n && p[i] == (*this)[i + j])
            ++i;
        return i;
    }
    // The first alignment j' from j to `to` whose bytes at the probe's
    // places are the pattern's, or to + 1. Forwards it looks at 16
    // alignments at a time. REQUIRES: to + n does not pass the text.
    std::int64_t Seek(const Probe& probe, std::int64_t j, std::int64_t to) const
    {
#if defined(__SSE2__)
        if constexpr (!Backwards) {
            __m128i want[kProbes];
            for (int k = 0; k < kProbes; ++k)
                want[k] = _mm_set1_epi8(static_cast<char>(probe.want[k]));
            for (; j + 15 <= to; j += 16) {
                __m128i hits = _mm_cmpeq_epi8(Load16(j + probe.at[0]), want[0]);
#pragma GCC unroll 8
                for (int k = 1; k < kProbes; ++k)
                    hits = _mm_and_si128(hits, _mm_cmpeq_epi8(Load16(j + probe.at[k]), want[k]));
                if (const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hits)))
                    return j + __builtin_ctz(bits);
            }
        }
#endif
        for (; j <= to; ++j)
            if (probe.Passes(*this, j))
                return j;
        return to + 1;
    }
};

// A move by the last pair shorter than this (and than the pattern allows)
// is left to two-way, whose own moves are often longer.
constexpr std::int64_t kLongSkip = 8;
// After this many looks at the last pair the search goes on looking only
// if one in eight of them moved it on.
constexpr std::int64_t kSkipTrial = 1024;

// The two-way string matching of Crochemore and Perrin: linear time and
// constant space whatever the data, for the stretches where the filter lets
// too many candidates through.
class TwoWay {
public:
    // The pattern is case-folded under Ignore case, and reversed for a
    // search over backwards text.
    TwoWay(const std::uint8_t* pattern, std::int64_t n, int ignoreCase, bool backwards)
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
        probe_ = Probe(p_.data(), n, suffix_);
        // How far the last pair of bytes of an alignment lets it move on:
        // to where that pair last occurs in the pattern (pairs sharing a
        // slot take the shortest move).
        skip_.fill(n - 1);
        for (std::int64_t k = 0; k + 1 < n; ++k)
            skip_[PairSlot(p_[static_cast<std::size_t>(k)], p_[static_cast<std::size_t>(k + 1)])] = n - 2 - k;
    }

    // The first alignment j in [j, to] at which the pattern equals
    // text[j .. j + n - 1], or -1. REQUIRES: to + n does not pass the text.
    template <class T>
    std::int64_t Search(T text, std::int64_t j, std::int64_t to) const
    {
        const std::uint8_t* p = p_.data();
        const auto n = static_cast<std::int64_t>(p_.size());
        const std::int64_t s = suffix_;
        // Periodic: the part of the right half already matched one period
        // ago need not be compared again.
        std::int64_t memory = 0;
        // Looking at the last pair is given up where it seldom moves far.
        bool bySkips = n > 1;
        std::int64_t looks = 0;
        std::int64_t skips = 0;
        while (j <= to) {
            // Moving on by the last pair only where nothing is remembered
            // keeps the search linear: it is then the same search begun
            // afresh further on.
            if (memory == 0 && bySkips) {
                const std::int64_t skip = skip_[PairSlot(text[j + n - 2], text[j + n - 1])];
                if (++looks == kSkipTrial)
                    bySkips = skips >= kSkipTrial / 8;
                if (skip >= std::min(kLongSkip, n - 1)) {
                    ++skips;
                    j += skip;
                    continue;
                }
            }
            // With nothing remembered, the alignments that fail the probe are
            // passed over many at a time: what follows is the same search
            // begun afresh further on.
            if (memory == 0 && !probe_.Passes(text, j)) {
                j = text.Seek(probe_, j + 1, to);
                if (j > to)
                    break;
            }
            std::int64_t i = text.Agree(p, std::max(s, memory), n, j);
            if (i < n) {
                j += i - s + 1;
                memory = 0;
                continue;
            }
            const std::int64_t low = periodic_ ? memory : 0;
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
    std::pair<std::int64_t, std::int64_t> MaximalSuffix(bool reverseOrder) const
    {
        const auto n = static_cast<std::int64_t>(p_.size());
        std::int64_t before = -1;  // the suffix starts at before + 1
        std::int64_t j = 0, k = 1, period = 1;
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

    static std::size_t PairSlot(std::uint8_t a, std::uint8_t b) { return ((std::size_t{a} << 4) ^ b) & 0xFFF; }

    std::vector<std::uint8_t> p_;
    std::array<std::int64_t, 4096> skip_;
    Probe probe_;
    std::int64_t suffix_ = 0;
    std::int64_t period_ = 1;
    bool periodic_ = false;
};

// Which candidates are compared whole: a data offset q passes when the
// bytes at q + at1 and q + at2 pass their tests.
struct Filter {
    std::int64_t at1 = 0;
    std::int64_t at2 = 0;
    ByteTest test1{};
    ByteTest test2{};
};

// The pattern's rarest byte by `weight` (lower is rarer), and the rarest of
// those that differ from it: in a run of one byte value two tests of that
// value filter nothing.
template <class Weight>
Filter PickFilter(const std::uint8_t* pattern, std::int64_t n, int ignoreCase, Weight weight)
{
    const auto rarest = [&](auto admit) {
        std::int64_t best = -1;
        for (std::int64_t i = 0; i < n; ++i)
            if (admit(i) && (best < 0 || weight(pattern[i]) < weight(pattern[best])))
                best = i;
        return best;
    };
    const auto fold = [&](std::int64_t i) { return ignoreCase ? kUpper[pattern[i]] : pattern[i]; };
    Filter f;
    f.at1 = rarest([](std::int64_t) { return true; });
    f.at2 = rarest([&](std::int64_t i) { return fold(i) != fold(f.at1); });
    if (f.at2 < 0)
        f.at2 = f.at1 == 0 ? n - 1 : 0;
    f.test1 = TestFor(pattern[f.at1], ignoreCase);
    f.test2 = TestFor(pattern[f.at2], ignoreCase);
    return f;
}

// The search's inputs with its current filter.
struct Candidates {
    const std::uint8_t* pattern;
    std::int64_t n;
    const std::uint8_t* data;
    int ignoreCase;
    Filter filter;

    bool Match(std::int64_t q) const { return MatchAt(data + q, pattern, n, ignoreCase) != 0; }
    bool PassesFilter(std::int64_t q) const
    {
        return Passes(filter.test1, data[q + filter.at1]) && Passes(filter.test2, data[q + filter.at2]);
    }
};

// Ways to find which of the 64 candidates base .. base + 63 pass the
// filter, one bit each.
struct PlainLanes {
    static std::uint64_t Bits(const Candidates& c, std::int64_t base)
    {
        std::uint64_t bits = 0;
        for (int k = 0; k < 64; ++k)
            bits |= std::uint64_t{c.PassesFilter(base + k)} << k;
        return bits;
    }
};

// The filter over one vector of lanes at a time: Ops gives the vector type
// and its operations, built for the processor they need. Its vectors are
// passed only within code inlined into a function built for them, so the
// calling convention for them outside such code does not matter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class Ops>
struct VectorLanes {
    [[gnu::always_inline]] static std::uint64_t Bits(const Candidates& c, std::int64_t base)
    {
        using V = typename Ops::Vector;
        constexpr int kLanes = sizeof(V);
        const Filter& f = c.filter;
        const V fold1 = Ops::Splat(f.test1.fold);
        const V want1 = Ops::Splat(f.test1.want);
        const V fold2 = Ops::Splat(f.test2.fold);
        const V want2 = Ops::Splat(f.test2.want);
        std::uint64_t bits = 0;
        for (int k = 0; k < 64 / kLanes; ++k) {
            const V a = Ops::Load(c.data + base + kLanes * k + f.at1);
            const V b = Ops::Load(c.data + base + kLanes * k + f.at2);
            bits |= Ops::Passing(a, fold1, want1, b, fold2, want2) << (kLanes * k);
        }
        return bits;
    }
};
#pragma GCC diagnostic pop

#if defined(__SSE2__)
struct Sse2Ops {
    using Vector = __m128i;
    static Vector Splat(std::uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static Vector Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static std::uint64_t Passing(Vector a, Vector fold1, Vector want1, Vector b, Vector fold2, Vector want2)
    {
        const Vector hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, fold1), want1),
                                         _mm_cmpeq_epi8(_mm_or_si128(b, fold2), want2));
        return static_cast<std::uint16_t>(_mm_movemask_epi8(hit));
    }
};
using BaseLanes = VectorLanes<Sse2Ops>;
#else
using BaseLanes = PlainLanes;
#endif

// Only g++ builds the wide lanes: clang wants the target on every function
// their vectors pass through, the inlined templates above included.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CALVORA_AVX2 1
struct Avx2Ops {
    using Vector = __m256i;
    [[gnu::target("avx2")]] static Vector Splat(std::uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    [[gnu::target("avx2")]] static Vector Load(const std::uint8_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    [[gnu::target("avx2")]] static std::uint64_t Passing(Vector a, Vector fold1, Vector want1, Vector b,
                                                          Vector fold2, Vector want2)
    {
        const Vector hit = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, fold1), want1),
                                            _mm256_cmpeq_epi8(_mm256_or_si256(b, fold2), want2));
        return static_cast<std::uint64_t>(_mm256_movemask_epi8(hit));
    }
};
using Avx2Lanes = VectorLanes<Avx2Ops>;
#endif

// The first match in q .. to ascending, or -1; `passed` counts the
// candidates that passed the filter.
template <class Lanes>
[[gnu::always_inline]] inline std::int64_t FilterDownWith(const Candidates& c, std::int64_t q, std::int64_t to,
                                                          std::int64_t& passed)
{
    for (; q + 63 <= to; q += 64) {
        std::uint64_t bits = Lanes::Bits(c, q);
        passed += __builtin_popcountll(bits);
        for (; bits; bits &= bits - 1) {
            const std::int64_t at = q + __builtin_ctzll(bits);
            if (c.Match(at))
                return at;
        }
    }
    for (; q <= to; ++q)
        if (c.PassesFilter(q) && c.Match(q))
            return q;
    return -1;
}

// The same from q down to `to`, in rounds of the 64 candidates q - 63 .. q
// tested from the highest.
template <class Lanes>
[[gnu::always_inline]] inline std::int64_t FilterUpWith(const Candidates& c, std::int64_t q, std::int64_t to,
                                                        std::int64_t& passed)
{
    for (; q - 63 >= to; q -= 64) {
        const std::int64_t base = q - 63;
        std::uint64_t bits = Lanes::Bits(c, base);
        passed += __builtin_popcountll(bits);
        while (bits) {
            const int bit = 63 - __builtin_clzll(bits);
            if (c.Match(base + bit))
                return base + bit;
            bits &= ~(std::uint64_t{1} << bit);
        }
    }
    for (; q >= to; --q)
        if (c.PassesFilter(q) && c.Match(q))
            return q;
    return -1;
}

template <bool Up, class Lanes>
[[gnu::always_inline]] inline std::int64_t FilterWith(const Candidates& c, std::int64_t q, std::int64_t to,
                                                      std::int64_t& passed)
{
    return Up ? FilterUpWith<Lanes>(c, q, to, passed) : FilterDownWith<Lanes>(c, q, to, passed);
}

#if defined(CALVORA_AVX2)
template <bool Up>
[[gnu::target("avx2")]] std::int64_t FilterAvx2(const Candidates& c, std::int64_t q, std::int64_t to,
                                                std::int64_t& passed)
{
    return FilterWith<Up, Avx2Lanes>(c, q, to, passed);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The candidates from q to `to`, towards the start when Up, with the widest
// lanes the processor has.
template <bool Up>
std::int64_t FilterWindow(const Candidates& c, std::int64_t q, std::int64_t to, std::int64_t& passed)
{
#if defined(CALVORA_AVX2)
    if (HasAvx2())
        return FilterAvx2<Up>(c, q, to, passed);
#endif
    return FilterWith<Up, BaseLanes>(c, q, to, passed);
}

// Candidates are taken in windows. A window in which more than kThick of
// them pass the filter shows that the byte table does not fit this data:
// the filter is picked again by the byte counts of that window, at most once
// per kLinearStretch candidates; when that cannot thin them out, the next
// kLinearStretch candidates go to the linear search, and then the filter is
// tried again.
constexpr std::int64_t kWindow = 4096;
constexpr std::int64_t kThick = kWindow / 32;
constexpr std::int64_t kLinearStretch = std::int64_t{1} << 20;

// Scans the candidates from q to `to`, ascending or descending.
class Scan {
public:
    Scan(const std::uint8_t* pattern, std::int64_t n, const std::uint8_t* data, std::int64_t size, int ignoreCase)
        : c_{pattern, n, data, ignoreCase,
             PickFilter(pattern, n, ignoreCase, [&](std::uint8_t b) { return RankOf(b, ignoreCase); })},
          size_(size)
    {
    }

    std::int64_t Down(std::int64_t q, std::int64_t to)
    {
        while (q <= to) {
            const std::int64_t windowEnd = q + std::min(to - q, kWindow - 1);
            std::int64_t passed = 0;
            if (const std::int64_t at = FilterWindow<false>(c_, q, windowEnd, passed); at >= 0)
                return at;
            const std::int64_t from = q;
            q = windowEnd + 1;
            if (passed <= kThick || q > to || Repick(from, windowEnd))
                continue;
            const std::int64_t end = q + std::min(to - q, kLinearStretch - 1);
            if (const std::int64_t at = LinearDown(q, end); at >= 0)
                return at;
            q = end + 1;
        }
        return -1;
    }

    std::int64_t Up(std::int64_t q, std::int64_t to)
    {
        while (q >= to) {
            const std::int64_t windowEnd = q - std::min(q - to, kWindow - 1);
            std::int64_t passed = 0;
            if (const std::int64_t at = FilterWindow<true>(c_, q, windowEnd, passed); at >= 0)
                return at;
            const std::int64_t from = q;
            q = windowEnd - 1;
            if (passed <= kThick || q < to || Repick(windowEnd, from))
                continue;
            const std::int64_t end = q - std::min(q - to, kLinearStretch - 1);
            if (const std::int64_t at = LinearUp(q, end); at >= 0)
                return at;
            q = end - 1;
        }
        return -1;
    }

private:
    // Picks the filter again by how often each byte value occurs in the
    // bytes of the candidates low .. high. False, keeping the filter, when
    // a re-pick was made too recently or the new filter would let as many
    // candidates through.
    bool Repick(std::int64_t low, std::int64_t high)
    {
        scanned_ += high - low + 1;
        if (scanned_ < repickAfter_)
            return false;
        repickAfter_ = scanned_ + kLinearStretch;
        std::array<std::int64_t, 256> count{};
        for (std::int64_t i = low; i < high + c_.n; ++i)
            ++count[c_.data[i]];
        const auto occurs = [&](std::uint8_t b) {
            return c_.ignoreCase && IsLetter(b) ? count[b | 0x20] + count[b & ~0x20] : count[b];
        };
        const auto weight = [&](std::uint8_t b) { return std::int64_t{occurs(b)} * 256 + RankOf(b, c_.ignoreCase); };
        const Filter f = PickFilter(c_.pattern, c_.n, c_.ignoreCase, weight);
        const std::int64_t window = high - low + 1;
        const std::int64_t expected = std::int64_t{occurs(c_.pattern[f.at1])} * occurs(c_.pattern[f.at2]) / window;
        if (expected > kThick || (f.at1 == c_.filter.at1 && f.at2 == c_.filter.at2))
            return false;
        c_.filter = f;
        return true;
    }

    std::int64_t LinearDown(std::int64_t q, std::int64_t to)
    {
        scanned_ += to - q + 1;
        if (!forward_)
            forward_.emplace(c_.pattern, c_.n, c_.ignoreCase, false);
        return c_.ignoreCase ? forward_->Search(Text<false, true>{c_.data}, q, to)
                             : forward_->Search(Text<false, false>{c_.data}, q, to);
    }

    // Backwards, the alignment q of the data is size - n - q of the text.
    std::int64_t LinearUp(std::int64_t q, std::int64_t to)
    {
        scanned_ += q - to + 1;
        if (!backward_)
            backward_.emplace(c_.pattern, c_.n, c_.ignoreCase, true);
        const std::int64_t flip = size_ - c_.n;
        const std::uint8_t* end = c_.data + size_;
        const std::int64_t at = c_.ignoreCase ? backward_->Search(Text<true, true>{end}, flip - q, flip - to)
                                              : backward_->Search(Text<true, false>{end}, flip - q, flip - to);
        return at < 0 ? -1 : flip - at;
    }

    Candidates c_;
    std::int64_t size_;
    // Candidates taken by thick windows and linear stretches, and the count
    // at which the filter may be picked again.
    std::int64_t scanned_ = 0;
    std::int64_t repickAfter_ = 0;
    std::optional<TwoWay> forward_;
    std::optional<TwoWay> backward_;
};

} // namespace

int MatchAt(const std::uint8_t* data, const std::uint8_t* pattern, std::int64_t n, int ignoreCase)
{
    if (!ignoreCase)
        return std::memcmp(data, pattern, static_cast<std::size_t>(n)) == 0 ? 1 : 0;
    for (std::int64_t i = 0; i < n; ++i)
        if (kUpper[data[i]] != kUpper[pattern[i]])
            return 0;
    return 1;
}

std::int64_t FindPattern(const std::uint8_t* pattern, std::int64_t n, const std::uint8_t* data, std::int64_t size,
                         int direction, int ignoreCase, std::int64_t start)
{
    if (n <= 0 || n > size)
        return -1;
    const std::int64_t last = size - n;  // the last offset where a whole match fits
    Scan scan(pattern, n, data, size, ignoreCase);
    if (direction == 0)
        return start > last ? -1 : scan.Down(start < 0 ? 0 : start, last);
    return start < 0 ? -1 : scan.Up(start > last ? last : start, 0);
}
