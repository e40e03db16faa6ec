#include "core/database/sqlite/modules/members/member_trigram_narrowing.h"

#include <map>
#include <string_view>
#include <variant>

#include <sqlcipher/sqlite3.h>

namespace shelvora::members {

namespace {

std::string quotedPhrase(std::string_view text) {
    // Quotes doubled: the text never becomes query syntax.
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

const char* indexTable(MemberTrigramIndex index) {
    switch (index) {
    case MemberTrigramIndex::AllFields: return "member_search_fts";
    case MemberTrigramIndex::OneField: return "member_field_search_fts";
    case MemberTrigramIndex::Card: return "member_card_search_fts";
    }
    return "member_search_fts";
}

// The byte offset of each character of `word` and one past its end.
std::vector<std::size_t> characterStarts(std::string_view word) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // A continuation byte of UTF-8 starts no character.
        if ((static_cast<unsigned char>(word[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(word.size());
    return starts;
}

// The texts each trigram was counted to (up to the bound), kept for the connection until it writes
// or another connection's commit is seen: the page and the count of one search, and the route
// choices before each, count the same trigrams. A count kept too long costs only pages: the query
// finds every text holding the needle whatever the counts.
class TrigramCounts {
public:
    long long texts(sqlite::Connection& db, const std::string& table, std::string_view trigram) {
        unsigned version = 0;
        sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
        const auto changes = sqlite3_total_changes64(db.handle());
        if (_handle != db.handle() || _changes != changes || _version != version || _texts.size() >= kMostKept) {
            _texts.clear();
            _handle = db.handle();
            _changes = changes;
            _version = version;
        }
        std::string key = table + '\x1f' + std::string(trigram);
        if (const auto kept = _texts.find(key); kept != _texts.end()) return kept->second;
        const auto counted = db.queryValue("SELECT COUNT(*) FROM (SELECT rowid FROM " + table + " WHERE " + table +
                                               " MATCH ? LIMIT ?)",
                                           {quotedPhrase(trigram), kRareTrigramTexts});
        const auto* number = counted ? std::get_if<std::int64_t>(&counted->storage()) : nullptr;
        const long long texts = number != nullptr ? *number : kRareTrigramTexts;
        _texts.emplace(std::move(key), texts);
        return texts;
    }

private:
    static constexpr std::size_t kMostKept = 1024;
    sqlite3* _handle = nullptr;
    sqlite3_int64 _changes = 0;
    unsigned _version = 0;
    std::map<std::string, long long> _texts;
};

}  // namespace

std::string trigramPhrasesQuery(const std::vector<std::string>& words) {
    std::string query;
    for (const auto& word : words) {
        if (!query.empty()) query += " AND ";
        query += quotedPhrase(word);
    }
    return query;
}

std::string narrowedTrigramQuery(sqlite::Connection& db, MemberTrigramIndex index, const std::vector<std::string>& words) {
    const std::string table = indexTable(index);
    // One set of counts per thread: a connection is used by one thread at a time.
    thread_local TrigramCounts counts;
    std::map<std::string, bool, std::less<>> rare;  // each trigram counted, whether rare
    bool enough = false;  // a trigram so rare that the texts it names are few: no more are counted
    const auto isRare = [&](std::string_view trigram) {
        if (const auto known = rare.find(trigram); known != rare.end()) return known->second;
        if (enough || rare.size() >= kMostTrigramsCounted) return false;
        const long long texts = counts.texts(db, table, trigram);
        enough = texts <= kFewTrigramTexts;
        rare.emplace(std::string(trigram), texts < kRareTrigramTexts);
        return texts < kRareTrigramTexts;
    };
    constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
    std::vector<std::string> runs;
    for (const auto& word : words) {
        const auto starts = characterStarts(word);
        const std::size_t characters = starts.size() - 1;
        // Of one or two trigrams counting saves at most one list, at about its own cost.
        if (characters < kShortestWordNarrowed) {
            runs.push_back(word);
            continue;
        }
        std::size_t from = kNoRun;  // the first trigram of the run of rare ones open, if any
        // Ends the open run before trigram `end`: its text runs to the end of trigram end - 1.
        const auto close = [&](std::size_t end) {
            if (from == kNoRun) return;
            runs.push_back(word.substr(starts[from], starts[end + 2] - starts[from]));
            from = kNoRun;
        };
        for (std::size_t t = 0; t + 3 <= characters; ++t) {
            if (isRare(std::string_view(word).substr(starts[t], starts[t + 3] - starts[t]))) {
                if (from == kNoRun) from = t;
            } else {
                close(t);
            }
        }
        if (characters >= 3) close(characters - 2);
    }
    return trigramPhrasesQuery(runs.empty() ? words : runs);
}

}  // namespace shelvora::members
