#include "core/database/sqlite/read_ahead_windows.h"

#include <algorithm>

namespace shelvora::sqlite {

std::optional<ReadAheadWindows::Span> ReadAheadWindows::onRead(std::int64_t offset) {
    const auto inside = [&](const std::optional<Span>& span) {
        return span && offset >= span->offset && offset < span->offset + span->length;
    };
    if (std::any_of(_spans.begin(), _spans.end(), inside)) return std::nullopt;
    const bool follows = std::any_of(_reads.begin(), _reads.end(), [&](const std::optional<std::int64_t>& read) {
        return read && offset > *read && offset - *read <= _near;
    });
    _reads[_nextRead] = offset;
    _nextRead = (_nextRead + 1) % kRuns;
    if (!follows) return std::nullopt;
    const Span span{offset, _window};
    _spans[_nextSpan] = span;
    _nextSpan = (_nextSpan + 1) % kRuns;
    return span;
}

}  // namespace shelvora::sqlite
