#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// Sums read in parts, each part grouped by a key, added up per key into what one read of every
// part at once would give: a key's sums are the sums of its parts' sums, as SQLite's SUM, COUNT
// and TOTAL add up. Keys group as GROUP BY groups them under the binary collation (NULL is one
// key; an integer and a real of the same value are one key).
namespace shelvora::ReportRunner {

class PartialSums {
public:
    struct Group {
        sqlite::Value key;
        std::vector<sqlite::Value> sums;
    };

    explicit PartialSums(std::size_t sums) : _sums(sums) {}

    // Adds one part's sums of `key`. A NULL sum (a SUM over no values) adds nothing; a key whose
    // every part summed to NULL keeps NULL.
    void add(const sqlite::Value& key, const std::vector<sqlite::Value>& sums);

    bool empty() const { return _groups.empty(); }

    // Every key with its sums, in the keys' order (NULL, numbers, texts, blobs).
    std::vector<Group> groups() const;

    // The sum of one column over every key: NULL where no key has a value.
    sqlite::Value total(std::size_t column) const;

    // The sum of two sums as SQLite adds integers and reals (an integer overflow is refused as
    // SUM refuses it).
    static sqlite::Value plus(const sqlite::Value& a, const sqlite::Value& b);

private:
    struct KeyOrder {
        bool operator()(const sqlite::Value& a, const sqlite::Value& b) const;
    };

    std::size_t _sums;
    std::map<sqlite::Value, std::vector<sqlite::Value>, KeyOrder> _groups;
};

}  // namespace shelvora::ReportRunner
