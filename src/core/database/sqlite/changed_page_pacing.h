#pragma once

#include <cstdint>

namespace shelvora::sqlite {

class Connection;

// Paces a long step of a transaction that writes many pages while it reads others by their keys.
// The page cache lets changed pages take nine tenths of it and then writes out one for every page
// it needs, so from then on the step's reads are served by the last tenth and read the same pages
// from the file again and again. Once the cache has begun to write out on its own, the pacer
// writes out every changed page (writeOutChangedPages), so that the whole cache serves the reads
// until it fills again. It waits until the store has grown by a share of the cache since its last
// write-out: a cache that keeps spilling for another database of the connection, or for pages
// changed over and over, is not written out at every check.
class ChangedPagePacer {
public:
    // `growthShare`: the part of the cache (1/n) the store grows by between two write-outs at least;
    // 0 for none, where each check follows a statement that changes rows no later one changes again.
    explicit ChangedPagePacer(Connection& db, int growthShare = 8);
    ChangedPagePacer(const ChangedPagePacer&) = delete;
    ChangedPagePacer& operator=(const ChangedPagePacer&) = delete;

    // Between two statements of the step: writes the changed pages out when it is time.
    void check();

    // How many times the pacer wrote the changed pages out.
    int writeouts() const { return _writeouts; }

private:
    Connection& _db;
    std::int64_t _spills = 0;
    std::int64_t _pagesAtWriteout = 0;
    std::int64_t _growth = 0;
    int _writeouts = 0;
};

}  // namespace shelvora::sqlite
