#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace shelvora::sqlite {

// The size of the next batch of a long rewrite, from how long the last batch's write held the
// store: a write that took longer than the aim makes the next batch smaller in proportion, one
// that took less lets it grow in proportion, at most to twice its size and never beyond the
// largest size. Cold pages, a loaded disk or a slow machine so shorten the batches instead of
// keeping others from the store for longer.
//
// Sized by the last batch alone, the next batch's hold is the aim times the ratio of two batches'
// costs per member, so a cheap batch followed by a dear one overshoots the aim by both: on an
// import into a branch of a million copies, holds aimed at 50 ms reached 90 to 100 ms. With
// Pace::smoothed the cost per member is the middle one of the last three batches' (the dearer of
// the first two), so that neither one cheap batch nor one stalled batch (a single slow read of the
// disk, which a smaller batch would not have avoided) sizes the next; a lasting change (a loaded
// disk) shows after two batches.
class HoldPacedBatch {
public:
    enum class Pace { lastBatch, smoothed };
    // Begins with `first` (at least `smallest`, at most `largest`); never goes below `smallest`
    // (a batch too small for the rewrite's set-based path costs more per member than a long hold).
    HoldPacedBatch(std::size_t largest, std::size_t first, std::chrono::steady_clock::duration aim,
                   std::size_t smallest = 1, Pace pace = Pace::lastBatch);

    std::size_t size() const { return _size; }
    // The size for a batch that must hold the store for no longer than `aim`, at the cost per
    // member measured so far, within the smallest size and size(): for a batch that starts with
    // extra work of its own (a cache read again), which leaves it only part of the usual aim.
    // size() until a batch has been measured.
    std::size_t sizeWithin(std::chrono::steady_clock::duration aim) const;
    std::chrono::steady_clock::duration aim() const { return _aim; }
    // Another run of batches begins at `first` (within the bounds), with the cost per member
    // measured so far.
    void beginAgain(std::size_t first);
    // How long the write of a batch of size() members held the store.
    void held(std::chrono::steady_clock::duration took);

private:
    std::size_t _largest;
    std::size_t _smallest;
    std::size_t _size;
    std::chrono::steady_clock::duration _aim;
    Pace _pace;
    double _ticksPerMember = 0;  // 0 until a batch was measured
    std::array<double, 3> _lastCosts{};  // per member, the latest first; 0 where none yet
};

}  // namespace shelvora::sqlite
