#include <ovra/data/dom/LineTable.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace ovra {
namespace data {
namespace dom {
namespace xml {

inline void LineTable::addRun(std::size_t at, std::uint64_t breaks) {
    // Room for the 64 lines a run may hold; steps_ grows as push_back would let it.
    if (steps_.size() < scanSteps_ + 64) steps_.resize(std::max(2 * steps_.size(), scanSteps_ + 64));
    std::uint8_t* const steps = steps_.data();
    std::size_t line = scanSteps_;
    std::uint32_t last = last_;
    for (; breaks != 0; breaks &= breaks - 1, ++line) {
        const auto start = static_cast<std::uint32_t>(at + static_cast<std::size_t>(__builtin_ctzll(breaks)) + 1);
        if (line % kBlock != 0 && start - last < kFar) {
            steps[line] = static_cast<std::uint8_t>(start - last);
        } else {
            last_ = last;
            steps[line] = firstOrFarStep(line, start);
        }
        last = start;
    }
    scanSteps_ = line;
    last_ = last;
}

namespace {

#if !defined(__SSE2__)
// The index of the lowest byte whose high bit is set in a word read from memory.
int littleEndianIndex(std::uint64_t highBits) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_clzll(highBits) / 8;
#else
    return __builtin_ctzll(highBits) / 8;
#endif
}
#endif

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define OVRA_AVX2_SCAN 1
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Bit i set where byte i of the 64 in `low` and `high` equals the byte of `wanted`.
__attribute__((target("avx2"))) inline std::uint64_t maskWithAvx2(__m256i low, __m256i high, __m256i wanted) {
    const auto lowBits = static_cast<unsigned int>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto highBits = static_cast<unsigned int>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return std::uint64_t(highBits) << 32 | lowBits;
}

// The whole runs of forEachLineBreak() with AVX2 (half the instructions of SSE2's 16 bytes at a
// time), on processors that have it.
template <class Found>
__attribute__((target("avx2"))) std::size_t runsWithAvx2(const char* data, std::size_t at, std::size_t end,
                                                           std::size_t size, Found& found) {
    const __m256i lineFeeds = _mm256_set1_epi8('\n');
    const __m256i returns = _mm256_set1_epi8('\r');
    for (; at + 64 <= end; at += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32));
        std::uint64_t breaks = maskWithAvx2(low, high, lineFeeds);
        if (const std::uint64_t crs = maskWithAvx2(low, high, returns)) {
            const bool lineFeedAfter = at + 64 < size && data[at + 64] == '\n';
            breaks |= crs & ~((breaks >> 1) | (lineFeedAfter ? std::uint64_t(1) << 63 : 0));
        }
        if (breaks != 0) found(at, breaks);
    }
    return at;
}
#endif

// Calls `found(at, mask)` for each run of up to 64 bytes from `at` in which a line ends, in
// order: bit i of `mask` stands for the byte at + i, the last byte of a line break. LF, CR and CRLF
// each end one line (a CRLF at its LF). Lines are short, so calling memchr once per line would cost
// more than the scan itself: 64 bytes at a time with SSE2 (always there on x86-64), eight at a time
// elsewhere. Looks at the bytes from `from` on, of the `size` known: whole runs that end at or
// before `end`, then (with `toTheEnd`) the bytes left one at a time. Returns where it stopped.
template <class Found>
std::size_t forEachLineBreak(const char* data, std::size_t from, std::size_t end, std::size_t size, bool toTheEnd,
                             Found&& found) {
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i returns = _mm_set1_epi8('\r');
    // Bit i set where byte i of the 64 at `bytes` equals the byte of `wanted`.
    auto maskOf = [](const __m128i* bytes, __m128i wanted) {
        std::uint64_t mask = 0;
        for (int part = 3; part >= 0; --part) {
            const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(bytes + part), wanted);
            mask = mask << 16 | static_cast<std::uint64_t>(static_cast<unsigned int>(_mm_movemask_epi8(equal)));
        }
        return mask;
    };
#if defined(OVRA_AVX2_SCAN)
    if (hasAvx2()) at = runsWithAvx2(data, at, end, size, found);
#endif
    for (; at + 64 <= end; at += 64) {
        const auto* bytes = reinterpret_cast<const __m128i*>(data + at);
        std::uint64_t breaks = maskOf(bytes, lineFeeds);
        if (const std::uint64_t crs = maskOf(bytes, returns)) {
            // A CR followed by an LF is not a break of its own; the LF may be in the next run.
            const bool lineFeedAfter = at + 64 < size && data[at + 64] == '\n';
            breaks |= crs & ~((breaks >> 1) | (lineFeedAfter ? std::uint64_t(1) << 63 : 0));
        }
        if (breaks != 0) found(at, breaks);
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    // The high bit of every byte of `word` equal to `byte`.
    auto equalBytes = [](std::uint64_t word, char byte) {
        const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));  // equal bytes become zero
        return ~(((x & kLow7) + kLow7) | x | kLow7);
    };
    for (; at + 8 <= end; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        std::uint64_t breaks = 0;
        for (std::uint64_t hits = equalBytes(word, '\n') | equalBytes(word, '\r'); hits != 0; hits &= hits - 1) {
            const auto index = static_cast<std::size_t>(littleEndianIndex(hits));
            if (data[at + index] == '\r' && at + index + 1 < size && data[at + index + 1] == '\n') continue;
            breaks |= std::uint64_t(1) << index;
        }
        if (breaks != 0) found(at, breaks);
    }
#endif
    if (!toTheEnd) return at;
    for (; at < size; ++at) {
        if (data[at] == '\n' || (data[at] == '\r' && !(at + 1 < size && data[at + 1] == '\n'))) found(at, std::uint64_t(1));
    }
    return at;
}

}  // namespace

void LineTable::addFirstOrFar(std::uint32_t start) {
    steps_.push_back(firstOrFarStep(steps_.size(), start));
    last_ = start;
}

std::uint8_t LineTable::firstOrFarStep(std::size_t line, std::uint32_t start) {
    const bool near = start - last_ < kFar;
    if (!near) far_.push_back(start);
    if (line % kBlock == 0) blocks_.push_back(Block{start, static_cast<std::uint32_t>(far_.size())});
    return near ? static_cast<std::uint8_t>(start - last_) : kFar;
}


void LineTable::moveLast(std::uint32_t start) {
    const bool first = (steps_.size() - 1) % kBlock == 0;
    std::uint8_t& step = steps_.back();
    if (step == kFar) {
        far_.back() = start;
    } else if (step + (start - last_) < kFar) {
        step = static_cast<std::uint8_t>(step + (start - last_));
    } else {
        step = kFar;
        far_.push_back(start);
        if (first) blocks_.back().firstFar = static_cast<std::uint32_t>(far_.size());
    }
    if (first) blocks_.back().start = start;
    last_ = start;
}

void LineTable::close() {
    if (closed_) return;
    const bool empty = steps_.empty();
    steps_.push_back(kFar);
    far_.push_back(std::numeric_limits<std::uint32_t>::max());
    blocks_.push_back(Block{std::numeric_limits<std::uint32_t>::max(), static_cast<std::uint32_t>(far_.size())});
    closed_ = true;
    if (empty) {
        cursor_.start = std::numeric_limits<std::uint32_t>::max();  // every lookup searches, and fails
    } else {
        cursor_ = blockCursor(0);
    }
}

void LineTable::scan(const char* data, std::size_t size, bool last) {
    if (closed_) return;
    if (scanSteps_ == 0) {
        if (size < 3 && !last) return;  // whether the file starts with a byte-order mark is not known yet
        add(size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3u : 0u);
        scanSteps_ = steps_.size();
    }
    // Before the end, a run is looked at once the byte after it is known: a CR at its end may be
    // the first half of a CRLF.
    const std::size_t end = last ? size : size == 0 ? 0 : size - 1;
    scanned_ = forEachLineBreak(data, scanned_, end, size, last,
                                [this](std::size_t at, std::uint64_t breaks) { addRun(at, breaks); });
    if (last) {
        steps_.resize(scanSteps_);
        close();
    }
}

bool LineTable::findFromBlock(std::uint32_t offset, std::size_t& line, std::uint32_t& lineStart) const {
    if (size() == 0 || offset < blocks_.front().start) return false;
    // The closing block starts after any offset, so the one found is a block of lines.
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                                        [](std::uint32_t value, const Block& each) { return value < each.start; });
    Cursor at = blockCursor(static_cast<std::size_t>(after - blocks_.begin()) - 1);
    walk(offset, at);
    line = at.line;
    lineStart = at.start;
    return true;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
