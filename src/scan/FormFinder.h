#pragma once

#include "scan/NeedleFinder.h"
#include "scan/ScanKernel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Finds where one of a set of short runs of bytes begins: the candidate
// step of a folded search, whose runs are the first bytes of every form a
// match can take (ファ, ふぁ, ﾌｧ; t, T, ｔ, Ｔ).  However many runs there are,
// the bytes are tested once: each run falls in one of eight buckets, and
// for each of the first kMostBytes bytes of a place two tables say, by the
// byte's low and its high four bits, which buckets a run of that byte there
// is in; a place where some bucket passes every byte is compared with that
// bucket's runs.  The vector code tests 64 places at a time (by their
// first two bytes, or three where a run begins with a character of three),
// and counts the line ends on the way as NeedleFinder does.
class FormFinder {
public:
    static constexpr std::size_t kMostBytes = 3;

    // `forms` not empty, each of 1 to kMostBytes bytes.
    FormFinder(const std::vector<std::string>& forms, ScanKernel kernel, NeedleFinder::LineEnds lineEnds);

    // As Matcher::find: the first p in [begin, end) where a run begins or a
    // 0x1A stands, or nullptr, the line ends before it added to `lineEnds`.
    // The bytes before `readable` (at least end) may be read; a run that
    // goes on past them counts as found where its bytes before them agree.
    const char* find(const char* begin, const char* end, const char* readable, std::size_t& lineEnds) const;

    // Whether a run begins at `at` of `bytes` (bytes past the end agree).
    bool startsAt(std::string_view bytes, std::size_t at) const;

    // The bytes compared at each place: the longest run's size.
    std::size_t width() const { return width_; }

    // Tables for 16 nibble values, as the vector code loads them.
    using Table = std::array<std::uint8_t, 16>;

private:
    std::uint8_t bucketsAt(const char* p, const char* readable) const;
    bool runAt(const char* p, const char* readable, std::uint8_t buckets) const;
    const char* findPortable(const char* begin, const char* end, const char* readable, std::size_t& lineEnds) const;
    const char* findVector(const char* begin, const char* end, const char* readable, std::size_t& lineEnds) const;

    std::array<Table, kMostBytes> low_{};
    std::array<Table, kMostBytes> high_{};
    std::array<std::vector<std::string>, 8> buckets_;
    std::size_t width_ = 1;
    std::size_t vectorWidth_ = 1; // the bytes the vector code compares (the rest by runAt)
    ScanKernel kernel_;
    NeedleFinder::LineEnds lineEnds_;
};

} // namespace merivand
