#pragma once

#include <chrono>
#include <cstddef>

namespace shelvora::sqlite {

// The size of the next batch of a long rewrite, from how long the last batch's write held the
// store: a write that took longer than the aim makes the next batch smaller in proportion, one
// that took less lets it grow in proportion, at most to twice its size and never beyond the
// largest size. Cold pages, a loaded disk or a slow machine so shorten the batches instead of
// keeping others from the store for longer.
class HoldPacedBatch {
public:
    // Begins with `first` (at least `smallest`, at most `largest`); never goes below `smallest`
    // (a batch too small for the rewrite's set-based path costs more per member than a long hold).
    HoldPacedBatch(std::size_t largest, std::size_t first, std::chrono::steady_clock::duration aim,
                   std::size_t smallest = 1);

    std::size_t size() const { return _size; }
    // How long the write of a batch of size() members held the store.
    void held(std::chrono::steady_clock::duration took);

private:
    std::size_t _largest;
    std::size_t _smallest;
    std::size_t _size;
    std::chrono::steady_clock::duration _aim;
};

}  // namespace shelvora::sqlite
