#include "core/database/sqlite/sqlite_connection.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

#include "core/database/sqlite/engine_settings.h"
#include "core/database/sqlite/sqlite_text_functions.h"
#include "core/utils/private_files.h"

namespace shelvora::sqlite {

SqliteError::SqliteError(int code, int extendedCode, const std::string& message)
    : std::runtime_error(message), _code(code), _extendedCode(extendedCode) {}

bool SqliteError::isConstraintViolation() const { return _code == SQLITE_CONSTRAINT; }

bool SqliteError::isUniqueViolation() const {
    return _extendedCode == SQLITE_CONSTRAINT_UNIQUE || _extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY;
}

nlohmann::ordered_json Value::toJson() const {
    return std::visit(
        [](const auto& value) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, Blob>) {
                return nlohmann::ordered_json::binary(
                    std::vector<std::uint8_t>(value.bytes.begin(), value.bytes.end()));
            } else {
                return value;
            }
        },
        _storage);
}

// --- Statement --------------------------------------------------------------------------------

Statement::Statement(Connection& connection, std::string_view sql) : _connection(&connection) {
    if (!connection.isOpen()) throw SqliteError(SQLITE_MISUSE, SQLITE_MISUSE, "The database is not open.");
    const int rc = sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()),
                                      &_statement, nullptr);
    if (rc != SQLITE_OK) connection.throwError(rc);
}

Statement::Statement(Connection& connection, sqlite3_stmt* kept)
    : _connection(&connection), _statement(kept), _kept(true) {}

Statement::~Statement() {
    if (_kept && _connection->returnKeptStatement(_statement)) return;
    sqlite3_finalize(_statement);
}

Statement::Statement(Statement&& other) noexcept
    : _connection(other._connection), _statement(other._statement), _kept(other._kept) {
    other._statement = nullptr;
    other._kept = false;
}

namespace {

// Binds `params` to `statement`. SQLITE_STATIC has the engine read texts and blobs in place (no
// copy per value): only for a run that ends before the caller's params do.
void bindValues(Connection& connection, sqlite3_stmt* statement, const Params& params,
                sqlite3_destructor_type keep) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement)) {
        throw SqliteError(SQLITE_RANGE, SQLITE_RANGE,
                          "Expected " + std::to_string(sqlite3_bind_parameter_count(statement)) +
                              " parameters, got " + std::to_string(params.size()) + ".");
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    rc = sqlite3_bind_null(statement, index);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    rc = sqlite3_bind_int64(statement, index, value);
                } else if constexpr (std::is_same_v<T, double>) {
                    rc = sqlite3_bind_double(statement, index, value);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    rc = sqlite3_bind_text64(statement, index, value.data(), value.size(), keep, SQLITE_UTF8);
                } else {
                    rc = sqlite3_bind_blob64(statement, index, value.bytes.data(), value.bytes.size(), keep);
                }
            },
            params[i].storage());
        if (rc != SQLITE_OK) connection.throwError(rc);
    }
}

// A run of the connection's own whose values are bound in place. Its end (also by an error) lets
// go of them before the caller's params go, so that a kept statement never points into freed memory.
class BorrowedRun {
public:
    BorrowedRun(Connection& connection, sqlite3_stmt* statement, const Params& params) : _statement(statement) {
        if (_statement == nullptr) return;
        try {
            bindValues(connection, _statement, params, SQLITE_STATIC);
        } catch (...) {
            release();
            throw;
        }
    }
    ~BorrowedRun() { release(); }
    BorrowedRun(const BorrowedRun&) = delete;
    BorrowedRun& operator=(const BorrowedRun&) = delete;

private:
    void release() {
        if (_statement == nullptr) return;
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }

    sqlite3_stmt* _statement;
};

}  // namespace

void Statement::bind(const Params& params) { bindValues(*_connection, _statement, params, SQLITE_TRANSIENT); }

void Statement::bindInPlace(const Params& params) { bindValues(*_connection, _statement, params, SQLITE_STATIC); }

bool Statement::step() {
    // The injected failure counts whole statement runs, so it is checked on the first step only.
    if (sqlite3_stmt_busy(_statement) == 0) {
        _connection->beforeStatement();
        _connection->noteRun(_statement);
    }
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(_statement);
    _connection->throwError(rc);
}

void Statement::reset() { sqlite3_reset(_statement); }

int Statement::columnCount() const { return sqlite3_column_count(_statement); }

std::string Statement::columnName(int index) const { return sqlite3_column_name(_statement, index); }

bool Statement::isNull(int index) const { return sqlite3_column_type(_statement, index) == SQLITE_NULL; }

std::int64_t Statement::columnInt(int index) const { return sqlite3_column_int64(_statement, index); }

double Statement::columnDouble(int index) const { return sqlite3_column_double(_statement, index); }

std::string Statement::columnText(int index) const {
    const auto* text = sqlite3_column_text(_statement, index);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(_statement, index)));
}

std::string_view Statement::columnTextView(int index) const {
    const auto* text = sqlite3_column_text(_statement, index);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(_statement, index))};
}

Value Statement::columnValue(int index) const {
    switch (sqlite3_column_type(_statement, index)) {
        case SQLITE_INTEGER: return Value(static_cast<long long>(columnInt(index)));
        case SQLITE_FLOAT: return Value(columnDouble(index));
        case SQLITE_TEXT: return Value(columnText(index));
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(_statement, index));
            const auto size = static_cast<size_t>(sqlite3_column_bytes(_statement, index));
            return Value(Blob{data == nullptr ? std::string() : std::string(data, size)});
        }
        default: return Value();
    }
}

namespace {

// A column as JSON, as Value::toJson gives it, with one copy of a text.
nlohmann::ordered_json columnJson(const Statement& statement, sqlite3_stmt* raw, int index) {
    switch (sqlite3_column_type(raw, index)) {
        case SQLITE_INTEGER: return statement.columnInt(index);
        case SQLITE_FLOAT: return statement.columnDouble(index);
        case SQLITE_TEXT: return std::string(statement.columnTextView(index));
        case SQLITE_NULL: return nullptr;
        default: return statement.columnValue(index).toJson();
    }
}

}  // namespace

Row Statement::currentRow() const {
    Row row = Row::object();
    const int count = columnCount();
    for (int i = 0; i < count; ++i) row[columnName(i)] = columnJson(*this, _statement, i);
    return row;
}

// --- Connection -------------------------------------------------------------------------------

Connection Connection::open(const std::filesystem::path& file, OpenMode mode) {
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
        case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
        case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
        case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    }
    // A new database holds personal data: create it owner-only; the engine's "-wal" and "-shm"
    // companions take the mode of their database file.
    if (mode == OpenMode::ReadWriteCreate && !file.empty() && file != ":memory:") {
        try {
            createOwnerOnlyFileIfMissing(file);
        } catch (const std::runtime_error&) {
            // The engine's own open below reports the failure.
        }
    }
    prepareEngine();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw SqliteError(rc, rc, message + " (" + file.string() + ")");
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    registerTextFunctions(db);
    return Connection(db);
}

Connection Connection::openInMemory() { return open(":memory:"); }

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : _db(other._db),
      _failures(other._failures),
      _openScopes(other._openScopes),
      _statementCacheScopes(other._statementCacheScopes),
      _keptStatements(std::move(other._keptStatements)),
      _tableNames(std::move(other._tableNames)),
      _committedSchemaVersion(other._committedSchemaVersion),
      _schemaVersionRead(other._schemaVersionRead),
      _tableNamesRead(other._tableNamesRead),
      _writeRuns(other._writeRuns),
      _schemaVersionScopes(other._schemaVersionScopes),
      _scopedSchemaVersion(other._scopedSchemaVersion),
      _readsUntilWrite(std::move(other._readsUntilWrite)),
      _writeRunsAtBegin(other._writeRunsAtBegin),
      _upkeepCurrentAt(std::move(other._upkeepCurrentAt)) {
    other._upkeepCurrentAt.clear();
    other._writeRunsAtBegin.reset();
    other._db = nullptr;
    other._schemaVersionScopes = 0;
    other._scopedSchemaVersion.reset();
    other._readsUntilWrite = {};
    other._openScopes = 0;
    other._statementCacheScopes = 0;
    other._keptStatements.clear();
    other._tableNames.reset();
    other._committedSchemaVersion.reset();
    other._schemaVersionRead = nullptr;
    other._tableNamesRead = nullptr;
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        _db = other._db;
        _failures = other._failures;
        _openScopes = other._openScopes;
        _statementCacheScopes = other._statementCacheScopes;
        _keptStatements = std::move(other._keptStatements);
        _tableNames = std::move(other._tableNames);
        _committedSchemaVersion = other._committedSchemaVersion;
        _schemaVersionRead = other._schemaVersionRead;
        _tableNamesRead = other._tableNamesRead;
        _writeRuns = other._writeRuns;
        _schemaVersionScopes = other._schemaVersionScopes;
        _scopedSchemaVersion = other._scopedSchemaVersion;
        _readsUntilWrite = std::move(other._readsUntilWrite);
        _writeRunsAtBegin = other._writeRunsAtBegin;
        _upkeepCurrentAt = std::move(other._upkeepCurrentAt);
        other._upkeepCurrentAt.clear();
        other._writeRunsAtBegin.reset();
        other._db = nullptr;
        other._schemaVersionScopes = 0;
        other._scopedSchemaVersion.reset();
        other._readsUntilWrite = {};
        other._openScopes = 0;
        other._statementCacheScopes = 0;
        other._keptStatements.clear();
        other._tableNames.reset();
        other._committedSchemaVersion.reset();
        other._schemaVersionRead = nullptr;
        other._tableNamesRead = nullptr;
    }
    return *this;
}

void Connection::close() {
    finalizeKeptStatements();
    forgetTableNames();
    if (_db != nullptr) {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
    _openScopes = 0;
}

void Connection::key(std::string_view key) {
    forgetTableNames();
    const int rc = sqlite3_key(_db, key.data(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) throwError(rc);
}

void Connection::distrustSchema() {
    int applied = 0;
    if (sqlite3_db_config(_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &applied) != SQLITE_OK || applied != 0 ||
        sqlite3_db_config(_db, SQLITE_DBCONFIG_DEFENSIVE, 1, &applied) != SQLITE_OK || applied != 1) {
        throw SqliteError(SQLITE_MISUSE, SQLITE_MISUSE, "The database engine refused the safety settings.");
    }
}

bool Connection::isReadable() {
    try {
        queryValue("SELECT count(*) FROM sqlite_master");
        return true;
    } catch (const SqliteError&) {
        return false;
    }
}

void Connection::execute(std::string_view sql, const Params& params) {
    // A text of several statements is never kept; one without ";" is one statement.
    const bool keepable = _statementCacheScopes > 0 && sql.find(';') == std::string_view::npos;
    if (params.empty() && !keepable) {
        // Several statements may follow one another; each counts as one run for the seam.
        const char* tail = sql.data();
        const char* end = sql.data() + sql.size();
        while (tail < end) {
            sqlite3_stmt* raw = nullptr;
            const char* next = nullptr;
            int rc = sqlite3_prepare_v2(_db, tail, static_cast<int>(end - tail), &raw, &next);
            if (rc != SQLITE_OK) throwError(rc);
            tail = next;
            if (raw == nullptr) continue;  // white space or a comment
            std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> guard(raw, &sqlite3_finalize);
            if (sqlite3_bind_parameter_count(raw) > 0) {
                throw SqliteError(SQLITE_RANGE, SQLITE_RANGE, "A statement with parameters was run without them.");
            }
            beforeStatement();
            noteRun(raw);
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) throwError(rc);
        }
        return;
    }
    Statement statement = prepare(sql);
    if (statement._statement == nullptr) return;  // white space or a comment
    if (params.empty() && sqlite3_bind_parameter_count(statement._statement) > 0) {
        throw SqliteError(SQLITE_RANGE, SQLITE_RANGE, "A statement with parameters was run without them.");
    }
    const BorrowedRun run(*this, statement._statement, params);
    while (statement.step()) {
    }
}

Statement Connection::prepare(std::string_view sql) { return prepareKept(sql, false); }

Statement Connection::prepareKept(std::string_view sql, bool lasting) {
    // Enough for the statements of any one batch and the store's common reads. Texts built per
    // item (IN lists, names) fill it in the end: then the statements not in use are let go and the
    // cache fills again with what runs from then on.
    constexpr std::size_t kMaxKeptStatements = 256;
    if ((_statementCacheScopes == 0 && !lasting) || _db == nullptr) return Statement(*this, sql);
    const std::string key(sql);
    if (const auto found = _keptStatements.find(key); found != _keptStatements.end()) {
        // The same text already running (a read still open around this one) gets its own statement.
        if (found->second.inUse) return Statement(*this, sql);
        found->second.inUse = true;
        found->second.lasting = found->second.lasting || lasting;
        return Statement(*this, found->second.statement);
    }
    if (_keptStatements.size() >= kMaxKeptStatements) {
        for (auto it = _keptStatements.begin(); it != _keptStatements.end();) {
            if (it->second.inUse) {
                ++it;
                continue;
            }
            sqlite3_finalize(it->second.statement);
            it = _keptStatements.erase(it);
        }
        if (_keptStatements.size() >= kMaxKeptStatements) return Statement(*this, sql);
    }
    // Texts that differ from call to call (IN lists sized by the rows) fill the lasting ones in the
    // end: those not in use are let go and the scans' own texts come back at their next call.
    const auto lastingKept = [this] {
        return std::count_if(_keptStatements.begin(), _keptStatements.end(),
                             [](const auto& kept) { return kept.second.lasting; });
    };
    if (lasting && lastingKept() >= static_cast<std::ptrdiff_t>(kMostLastingStatements)) {
        for (auto it = _keptStatements.begin(); it != _keptStatements.end();) {
            if (it->second.lasting && !it->second.inUse) {
                sqlite3_finalize(it->second.statement);
                it = _keptStatements.erase(it);
            } else {
                ++it;
            }
        }
        if (lastingKept() >= static_cast<std::ptrdiff_t>(kMostLastingStatements)) return Statement(*this, sql);
    }
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &raw, nullptr);
    if (rc != SQLITE_OK) throwError(rc);
    if (raw == nullptr) return Statement(*this, sql);
    _keptStatements.emplace(key, KeptStatement{raw, true, lasting});
    return Statement(*this, raw);
}

bool Connection::returnKeptStatement(sqlite3_stmt* statement) {
    const auto giveBack = [&](KeptStatement& kept) {
        // Reset at once: a kept read must not hold its snapshot or lock until the next run.
        sqlite3_reset(statement);
        kept.inUse = false;
        return true;
    };
    // A kept statement is found under the text it was prepared from (the engine keeps that text).
    if (const char* text = sqlite3_sql(statement); text != nullptr) {
        const auto found = _keptStatements.find(std::string(text));
        if (found != _keptStatements.end() && found->second.statement == statement) return giveBack(found->second);
    }
    for (auto& [sql, kept] : _keptStatements) {
        if (kept.statement == statement) return giveBack(kept);
    }
    return false;
}

void Connection::closeStatementCache() {
    if (_statementCacheScopes > 0 && --_statementCacheScopes == 0) finalizeKeptStatements(false);
}

void Connection::finalizeKeptStatements(bool lasting) {
    // A statement still borrowed is finalized by its Statement, which no longer finds it here.
    for (auto it = _keptStatements.begin(); it != _keptStatements.end();) {
        if (it->second.lasting && !lasting) {
            ++it;
            continue;
        }
        if (!it->second.inUse) sqlite3_finalize(it->second.statement);
        it = _keptStatements.erase(it);
    }
}

std::vector<Row> Connection::query(std::string_view sql, const Params& params) {
    Statement statement = prepare(sql);
    const BorrowedRun run(*this, statement._statement, params);
    std::vector<Row> rows;
    while (statement.step()) rows.push_back(statement.currentRow());
    return rows;
}

std::vector<Row> Connection::queryKept(std::string_view sql, const Params& params) {
    Statement statement = prepareKept(sql, true);
    const BorrowedRun run(*this, statement._statement, params);
    std::vector<Row> rows;
    while (statement.step()) rows.push_back(statement.currentRow());
    return rows;
}

std::optional<Row> Connection::queryOne(std::string_view sql, const Params& params) {
    Statement statement = prepare(sql);
    const BorrowedRun run(*this, statement._statement, params);
    if (!statement.step()) return std::nullopt;
    return statement.currentRow();
}

std::optional<Value> Connection::queryValue(std::string_view sql, const Params& params) {
    Statement statement = prepare(sql);
    const BorrowedRun run(*this, statement._statement, params);
    if (!statement.step() || statement.columnCount() == 0) return std::nullopt;
    return statement.columnValue(0);
}

std::int64_t Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(_db); }

int Connection::changes() const { return sqlite3_changes(_db); }

bool Connection::inTransaction() const { return _db != nullptr && sqlite3_get_autocommit(_db) == 0; }

namespace {

// A statement of the connection's own, prepared on its first use and kept until the connection closes.
sqlite3_stmt* preparedOnce(Connection& connection, sqlite3_stmt*& slot, const char* sql) {
    if (slot == nullptr) {
        const int rc = sqlite3_prepare_v3(connection.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(slot);
            slot = nullptr;
            connection.throwError(rc);
        }
    }
    return slot;
}

}  // namespace

bool Connection::tableExists(std::string_view table) { return schemaObjectExists("table", table); }

bool Connection::schemaObjectExists(std::string_view type, std::string_view name) {
    const std::string_view names[] = {name};
    return schemaObjectsExist(type, names);
}

bool Connection::schemaObjectsExist(std::string_view type, std::span<const std::string_view> names) {
    if (_db == nullptr) throw SqliteError(SQLITE_MISUSE, SQLITE_MISUSE, "The database is not open.");
    // One run for the failure seam, as the read of sqlite_master this stands for.
    beforeStatement();
    // Asked once per item of a batch and by every schema step: a scan of the whole stored schema
    // each time, where the version number is one read of the file's header.
    const std::int64_t version = readSchemaVersion();
    const auto current = [&] { return _tableNames && _tableNames->schemaVersion == version; };
    // Names read inside a transaction that changed the schema could outlive its rollback.
    if (!current() && _committedSchemaVersion == version) readTableNames(version);
    for (const auto name : names) {
        if (current()) {
            std::string key(type);
            key += ' ';
            key += name;
            if (!_tableNames->names.contains(key)) return false;
        } else if (!storedObjectExists(type, name)) {
            return false;
        }
    }
    return true;
}

std::int64_t Connection::readSchemaVersion() {
    if (_schemaVersionScopes > 0 && _scopedSchemaVersion && _scopedSchemaVersion->writeRuns == _writeRuns) {
        return _scopedSchemaVersion->version;
    }
    sqlite3_stmt* read = preparedOnce(*this, _schemaVersionRead, "PRAGMA schema_version");
    const int rc = sqlite3_step(read);
    const std::int64_t version = sqlite3_column_int64(read, 0);
    sqlite3_reset(read);
    if (rc != SQLITE_ROW) throwError(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    // A transaction that has written nothing yet reads a committed version too: a schema change
    // committed without a read of the version (a plain DROP, another connection's) is learned by
    // the next transaction that checks before it writes, instead of every check reading the
    // stored schema until a read outside a transaction.
    if (!inTransaction() || (_openScopes > 0 && _writeRunsAtBegin == _writeRuns)) _committedSchemaVersion = version;
    if (_schemaVersionScopes > 0) _scopedSchemaVersion = ScopedSchemaVersion{_writeRuns, version};
    return version;
}

void Connection::enterScope(bool beganTransaction) {
    if (_openScopes == 0) _writeRunsAtBegin.reset();
    if (beganTransaction) _writeRunsAtBegin = _writeRuns;
    ++_openScopes;
}

void Connection::runSchemaUpkeepOncePerVersion(std::string_view step, const std::function<void()>& upkeep) {
    const std::int64_t before = readSchemaVersion();
    if (const auto found = _upkeepCurrentAt.find(std::string(step)); found != _upkeepCurrentAt.end()) {
        if (found->second == before) return;
    }
    // Inside a transaction the version is a committed one only while it has written nothing.
    const bool committed = !inTransaction() || (_openScopes > 0 && _writeRunsAtBegin == _writeRuns);
    upkeep();
    if (committed && readSchemaVersion() == before) _upkeepCurrentAt[std::string(step)] = before;
}

void Connection::closeSchemaVersionScope() {
    if (_schemaVersionScopes > 0 && --_schemaVersionScopes == 0) _scopedSchemaVersion.reset();
}

void Connection::noteRun(sqlite3_stmt* statement) {
    // BEGIN, COMMIT and plain reads count as read-only; anything that may change a row or the
    // schema ends every answer kept until a write.
    if (sqlite3_stmt_readonly(statement) == 0) ++_writeRuns;
}

unsigned Connection::fileDataVersion() const {
    unsigned version = 0;
    if (_db != nullptr) sqlite3_file_control(_db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

std::optional<Row> Connection::queryOneUntilWrite(std::string_view sql, const Params& params) {
    std::string key(sql);
    for (const auto& param : params) {
        key += '\x1f';
        key += param.toJson().dump();
    }
    const unsigned dataVersion = fileDataVersion();
    auto& kept = _readsUntilWrite;
    if (kept.writeRuns != _writeRuns || kept.dataVersion != dataVersion) kept = {_writeRuns, dataVersion, {}};
    if (const auto found = kept.rows.find(key); found != kept.rows.end()) {
        beforeStatement();  // one run for the failure seam, as the read this stands for
        return found->second;
    }
    auto row = queryOne(sql, params);
    // Inside a transaction the answer may be one a rollback takes back.
    if (!inTransaction() && kept.writeRuns == _writeRuns && fileDataVersion() == dataVersion) {
        kept.rows.emplace(std::move(key), row);
    }
    return row;
}

void Connection::readTableNames(std::int64_t schemaVersion) {
    sqlite3_stmt* read = preparedOnce(*this, _tableNamesRead,
                                      "SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('table', "
                                      "'trigger', 'index')");
    TableNames tables{schemaVersion, {}};
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        const auto* name = sqlite3_column_text(read, 0);
        if (name != nullptr) {
            tables.names.emplace(reinterpret_cast<const char*>(name), static_cast<size_t>(sqlite3_column_bytes(read, 0)));
        }
    }
    sqlite3_reset(read);
    if (rc != SQLITE_DONE) throwError(rc);
    // Outside a transaction the names are a read of their own: kept only when no schema change
    // was committed between it and the version read.
    if (!inTransaction() && readSchemaVersion() != schemaVersion) return;
    _tableNames = std::move(tables);
}

bool Connection::storedObjectExists(std::string_view type, std::string_view name) {
    Statement statement = prepare("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?");
    const Params params{std::string(type), std::string(name)};
    const BorrowedRun run(*this, statement._statement, params);
    const int rc = sqlite3_step(statement._statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throwError(rc);
    return false;
}

void Connection::forgetTableNames() {
    sqlite3_finalize(_schemaVersionRead);
    sqlite3_finalize(_tableNamesRead);
    _schemaVersionRead = nullptr;
    _tableNamesRead = nullptr;
    _tableNames.reset();
    _committedSchemaVersion.reset();
    _upkeepCurrentAt.clear();
    _scopedSchemaVersion.reset();
    _readsUntilWrite = {};
}


bool Connection::tableInLoadedSchema(const std::string& table) {
    // Answers SQLITE_OK for a table (ordinary or virtual) of the main schema and an error for a
    // view or an unknown name, as the type = 'table' read of sqlite_master does.
    return _db != nullptr && sqlite3_table_column_metadata(_db, "main", table.c_str(), nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Connection::columnInLoadedSchema(const std::string& table, const std::string& column) {
    return _db != nullptr && sqlite3_table_column_metadata(_db, "main", table.c_str(), column.c_str(), nullptr,
                                                           nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<std::string> Connection::columnNames(std::string_view table) {
    // Stepped directly rather than through query(): the schema steps ask this for wide tables
    // again and again, and need no row object per column.
    Statement statement = prepare("SELECT name FROM pragma_table_info(?)");
    statement.bind({std::string(table)});
    std::vector<std::string> names;
    while (statement.step()) names.push_back(statement.columnText(0));
    return names;
}

void Connection::beforeStatement() {
    if (_openScopes > 0 && sqlite3_get_autocommit(_db) != 0) {
        throw TransactionAbortedError(SQLITE_ABORT, SQLITE_ABORT_ROLLBACK,
                                      "The database engine rolled the transaction back after an earlier error.");
    }
    if (_failures.failStatementAfter <= 0) return;
    if (--_failures.failStatementAfter == 0) {
        throw SqliteError(SQLITE_IOERR, SQLITE_IOERR, "Injected statement failure.");
    }
}

void Connection::checkInjectedCommitFailure() {
    if (!_failures.failNextCommit) return;
    _failures.failNextCommit = false;
    throw SqliteError(SQLITE_IOERR, SQLITE_IOERR, "Injected commit failure.");
}

void Connection::throwError(int code) const {
    const int extended = _db != nullptr ? sqlite3_extended_errcode(_db) : code;
    const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : sqlite3_errstr(code);
    if (_openScopes > 0 && _db != nullptr && sqlite3_get_autocommit(_db) != 0) {
        throw TransactionAbortedError(code & 0xFF, extended, message);
    }
    throw SqliteError(code & 0xFF, extended, message);
}

// --- Transaction and Savepoint ----------------------------------------------------------------

Transaction::Transaction(Connection& connection) : _connection(connection) {
    _connection.execute("BEGIN IMMEDIATE");
    _connection.enterScope(true);
}

Transaction::~Transaction() {
    if (_finished) return;
    _connection.leaveScope();
    try {
        if (_connection.inTransaction()) _connection.execute("ROLLBACK");
    } catch (...) {
        // The engine has already rolled back (for example after an I/O error).
    }
}

void Transaction::commit() {
    _connection.checkInjectedCommitFailure();
    _connection.execute("COMMIT");
    _finished = true;
    _connection.leaveScope();
}

namespace {
void requireIdentifier(std::string_view name) {
    if (name.empty()) throw std::invalid_argument("Empty savepoint name.");
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) throw std::invalid_argument("Invalid savepoint name.");
    }
}
}  // namespace

Savepoint::Savepoint(Connection& connection, std::string name)
    : _connection(connection), _name(std::move(name)) {
    requireIdentifier(_name);
    const bool begins = !_connection.inTransaction();
    _connection.execute("SAVEPOINT " + _name);
    _connection.enterScope(begins);
}

Savepoint::~Savepoint() {
    if (_finished) return;
    _connection.leaveScope();
    try {
        _connection.execute("ROLLBACK TO " + _name);
        _connection.execute("RELEASE " + _name);
    } catch (...) {
    }
}

void Savepoint::release() {
    _connection.checkInjectedCommitFailure();
    _connection.execute("RELEASE " + _name);
    _finished = true;
    _connection.leaveScope();
}

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string escapeLike(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace shelvora::sqlite
