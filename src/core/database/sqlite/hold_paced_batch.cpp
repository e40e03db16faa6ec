#include "core/database/sqlite/hold_paced_batch.h"

#include <algorithm>

namespace shelvora::sqlite {

HoldPacedBatch::HoldPacedBatch(std::size_t largest, std::size_t first, std::chrono::steady_clock::duration aim,
                               std::size_t smallest)
    : _largest(std::max<std::size_t>(largest, 1)),
      _smallest(std::clamp<std::size_t>(smallest, 1, _largest)),
      _size(std::clamp<std::size_t>(first, _smallest, _largest)),
      _aim(aim) {}

void HoldPacedBatch::held(std::chrono::steady_clock::duration took) {
    const std::size_t grown = std::min(_largest, _size * 2);
    if (took.count() <= 0) {
        _size = grown;
        return;
    }
    const double next = static_cast<double>(_size) * static_cast<double>(_aim.count()) / static_cast<double>(took.count());
    _size = std::clamp<std::size_t>(next >= static_cast<double>(grown) ? grown : static_cast<std::size_t>(next),
                                    _smallest, std::max(grown, _smallest));
}

}  // namespace shelvora::sqlite
