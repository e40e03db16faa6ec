#include "core/database/sqlite/text_index_merge_reads.h"

#include <algorithm>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/text_index_structure.h"

namespace shelvora::sqlite {

long long readTextIndexMergeInput(Connection& reader, std::string_view table, long long minimumSegments,
                                  long long budgetPages) {
    const std::string data = std::string(table) + "_data";
    if (!reader.tableExists(data)) return 0;
    const TextIndexStructure structure = readTextIndexStructure(reader, table);
    const int level = structure.levelToMerge(static_cast<int>(std::max(2LL, minimumSegments)));
    if (level < 0) return 0;
    const long long input = structure.inputPages(level);
    if (input <= 0) return 0;
    // The last byte of each block: a leaf longer than the page's room goes on to an overflow page,
    // which only reading the whole value brings in.
    const std::string sql =
        "SELECT count(substr(block, -1)) FROM " + quoteIdentifier(data) + " WHERE id BETWEEN ? AND ?";
    long long read = 0;
    for (const auto& segment : structure.inputSegments(level)) {
        const long long pages = segment.pages();
        if (pages <= 0) continue;
        // A merge goes through its inputs in term order, each at about its share of the output;
        // half as much again and two leaves for a step that ends past its budget, at a term's end.
        const long long ahead = std::min(pages, 3 * std::max(1LL, budgetPages) * pages / (2 * input) + 2);
        const auto counted = reader.queryValue(sql, {Value(textIndexLeafRowid(segment.id, segment.firstPage)),
                                                     Value(textIndexLeafRowid(segment.id, segment.firstPage + ahead - 1))});
        read += counted ? counted->toJson().get<long long>() : 0;
    }
    return read;
}

}  // namespace shelvora::sqlite
