#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace shelvora::sqlite {

// Decides, for a file read one page at a time, which reads should ask the system for a larger
// span. A b-tree read in key order finds its pages mostly a few pages apart in ascending order
// (the file grew with other trees' pages in between): once a read lands shortly after an earlier
// one, the span from it on is asked for at once, so the pages that follow cost one wait of the
// disk instead of one each. A read far from any earlier one (a lookup by key) asks for its page
// only. Several runs are followed at once, as a reader walking a table looks up rows of others.
class ReadAheadWindows {
public:
    struct Span {
        std::int64_t offset = 0;
        std::int64_t length = 0;
        bool operator==(const Span&) const = default;
    };

    // `window`: the bytes asked for from a read that follows a run; `near`: how far after an
    // earlier read a read still follows it.
    ReadAheadWindows(std::int64_t window, std::int64_t near) : _window(window), _near(near) {}

    // For a read at `offset`: the span to ask for ahead of it, if any. A read inside a span asked
    // for earlier asks for nothing more.
    std::optional<Span> onRead(std::int64_t offset);

private:
    static constexpr std::size_t kRuns = 16;
    std::int64_t _window;
    std::int64_t _near;
    // The spans asked for lately and the reads lately, oldest replaced first.
    std::array<std::optional<Span>, kRuns> _spans{};
    std::array<std::optional<std::int64_t>, kRuns> _reads{};
    std::size_t _nextSpan = 0;
    std::size_t _nextRead = 0;
};

}  // namespace shelvora::sqlite
