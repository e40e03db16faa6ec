#include "core/database/sqlite/hold_paced_batch.h"

#include <algorithm>

namespace shelvora::sqlite {

HoldPacedBatch::HoldPacedBatch(std::size_t largest, std::size_t first, std::chrono::steady_clock::duration aim,
                               std::size_t smallest, Pace pace)
    : _largest(std::max<std::size_t>(largest, 1)),
      _smallest(std::clamp<std::size_t>(smallest, 1, _largest)),
      _size(std::clamp<std::size_t>(first, _smallest, _largest)),
      _aim(aim),
      _pace(pace) {}

void HoldPacedBatch::beginAgain(std::size_t first) { _size = std::clamp<std::size_t>(first, _smallest, _largest); }

std::size_t HoldPacedBatch::sizeWithin(std::chrono::steady_clock::duration aim) const {
    if (_ticksPerMember <= 0) return _size;
    const double fit = static_cast<double>(std::max<std::chrono::steady_clock::rep>(aim.count(), 0)) / _ticksPerMember;
    if (fit >= static_cast<double>(_size)) return _size;
    return std::max(_smallest, static_cast<std::size_t>(fit));
}

void HoldPacedBatch::held(std::chrono::steady_clock::duration took) {
    const std::size_t grown = std::min(_largest, _size * 2);
    if (took.count() <= 0) {
        _size = grown;
        return;
    }
    const double cost = static_cast<double>(took.count()) / static_cast<double>(_size);
    _lastCosts = {cost, _lastCosts[0], _lastCosts[1]};
    if (_pace == Pace::lastBatch || _lastCosts[1] <= 0) {
        _ticksPerMember = cost;
    } else if (_lastCosts[2] <= 0) {
        _ticksPerMember = std::max(_lastCosts[0], _lastCosts[1]);
    } else {
        auto sorted = _lastCosts;
        std::sort(sorted.begin(), sorted.end());
        _ticksPerMember = sorted[1];
    }
    const double next = static_cast<double>(_aim.count()) / _ticksPerMember;
    _size = std::clamp<std::size_t>(next >= static_cast<double>(grown) ? grown : static_cast<std::size_t>(next),
                                    _smallest, std::max(grown, _smallest));
}

}  // namespace shelvora::sqlite
