#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::legacy_store {

// What the later steps of a publication need of the holdings and copies it went through: every
// holding id of the bundle, for the derived data, and each written holding's written copies, for
// its audit entry, all in bundle order. Held in temporary tables, as packed rows: under two hundred
// bytes a copy with their index, where lists of strings and maps take about five hundred, and the
// derived data reads them without a copy of its own. Made and dropped inside the publication's
// transaction: a failure takes them back with everything else.
class WrittenHoldings {
public:
    using Json = nlohmann::ordered_json;

    explicit WrittenHoldings(sqlite::Connection& db);
    WrittenHoldings(const WrittenHoldings&) = delete;
    WrittenHoldings& operator=(const WrittenHoldings&) = delete;

    // A holding of the bundle (non-blank id), and whether this publication wrote it.
    void holding(const std::string& id, bool written);
    // A copy this publication wrote, of the holding it names.
    void copy(const std::string& holdingId, const std::string& id, const Json& accession);

    std::int64_t holdings() const { return _holdings; }
    std::int64_t writtenHoldings() const { return _writtenHoldings; }

    // Runs `insertInto` (an "INSERT ... (column) " of the caller's) with the ids of the holdings
    // noted after the first `before`, in id order.
    void insertIdsSince(std::int64_t before, const std::string& insertInto);

    // Every holding id, in bundle order.
    void forEachHolding(const std::function<void(const std::string& id)>& visit);

    // The written holdings in bundle order, each with its written copies' ids and their non-null
    // accession numbers, in bundle order.
    class Cursor {
    public:
        struct Holding {
            std::string id;
            Json itemIds = Json::array();
            Json accessions = Json::array();
        };
        std::optional<Holding> next();

    private:
        friend class WrittenHoldings;
        explicit Cursor(sqlite::Connection& db);
        sqlite::Statement _rows;
        bool _pending = false;
        bool _done = false;
    };
    Cursor writtenHoldingsWithCopies();

    // Drops the tables; every cursor is gone by then.
    void drop();

private:
    sqlite::Connection& _db;
    std::optional<sqlite::Statement> _insertHolding;
    std::optional<sqlite::Statement> _insertCopy;
    std::int64_t _holdings = 0;
    std::int64_t _writtenHoldings = 0;
};

}  // namespace shelvora::legacy_store
