#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <span>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace shelvora::sqlite {

// An engine failure: the SQLite result code and the engine's message.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, int extendedCode, const std::string& message);
    int code() const { return _code; }
    int extendedCode() const { return _extendedCode; }
    bool isConstraintViolation() const;
    bool isUniqueViolation() const;

private:
    int _code;
    int _extendedCode;
};

// The engine ended the open transaction itself (disk full, I/O error, out of memory): every write
// since BEGIN is gone. Nothing more may run as part of that transaction, so a step that absorbs
// ordinary failures must let this one pass.
class TransactionAbortedError : public SqliteError {
public:
    using SqliteError::SqliteError;
};

struct Blob {
    std::string bytes;
};

// One bound parameter or column value.
class Value {
public:
    using Storage = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

    Value() : _storage(nullptr) {}
    Value(std::nullptr_t) : _storage(nullptr) {}
    Value(bool value) : _storage(static_cast<std::int64_t>(value ? 1 : 0)) {}
    Value(int value) : _storage(static_cast<std::int64_t>(value)) {}
    Value(long value) : _storage(static_cast<std::int64_t>(value)) {}
    Value(long long value) : _storage(static_cast<std::int64_t>(value)) {}
    Value(double value) : _storage(value) {}
    Value(const char* value) : _storage(std::string(value)) {}
    Value(std::string value) : _storage(std::move(value)) {}
    Value(std::string_view value) : _storage(std::string(value)) {}
    Value(Blob value) : _storage(std::move(value)) {}
    template <typename T>
    Value(const std::optional<T>& value) : Value() {
        if (value) *this = Value(*value);
    }

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(_storage); }
    const Storage& storage() const { return _storage; }
    // Column values as JSON (blobs become JSON binary values).
    nlohmann::ordered_json toJson() const;

private:
    Storage _storage;
};

using Params = std::vector<Value>;
// A row as a JSON object whose keys are the column names in select order.
using Row = nlohmann::ordered_json;

// Test seam: make a chosen write fail, to show that a failure part-way through leaves nothing.
struct FailureInjection {
    // Fail the N-th statement run from now (1 = the next one); 0 = off.
    int failStatementAfter = 0;
    // Fail the next COMMIT (of a transaction or a released savepoint); the transaction is rolled back.
    bool failNextCommit = false;
};

class Connection;

// A prepared statement; reset and rebound for each run.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    void bind(const Params& params);
    // Binds without a copy of each text and blob: the engine reads them from `params`, which must
    // stay unchanged until the statement is next bound (or goes); for inserts run row after row.
    void bindInPlace(const Params& params);
    // Steps once; true while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    std::string columnName(int index) const;
    bool isNull(int index) const;
    std::int64_t columnInt(int index) const;
    double columnDouble(int index) const;
    std::string columnText(int index) const;
    // The text without a copy; valid until the next step, reset or column read of this statement.
    std::string_view columnTextView(int index) const;
    Value columnValue(int index) const;
    Row currentRow() const;

private:
    friend class Connection;
    // Borrows a statement the connection keeps prepared (see StatementCacheScope).
    Statement(Connection& connection, sqlite3_stmt* kept);

    Connection* _connection;
    sqlite3_stmt* _statement = nullptr;
    bool _kept = false;
};

// One open SQLite/SQLCipher database. Not thread-safe by itself: SqliteDatabase serializes access.
class Connection {
public:
    enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

    // How long a statement waits for another connection's lock before it fails with SQLITE_BUSY.
    static constexpr int kBusyTimeoutMilliseconds = 5000;

    // Opens (and with ReadWriteCreate creates) the file; no key is applied yet. Statements wait
    // up to kBusyTimeoutMilliseconds for another connection's lock.
    static Connection open(const std::filesystem::path& file, OpenMode mode = OpenMode::ReadWriteCreate);
    static Connection openInMemory();

    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return _db != nullptr; }
    void close();

    // Keys the connection through the C API (the key never appears in SQL text).
    void key(std::string_view key);
    // For a file that comes from elsewhere: functions its schema names (triggers, views, checks,
    // defaults, generated columns) run only when marked harmless, and nothing may corrupt the
    // file on purpose (defensive mode). Set through the C API, before anything is read.
    void distrustSchema();
    // True when the file can be read with the current key (or without one).
    bool isReadable();

    // Runs one statement (or several, separated by ";", when params is empty) to completion.
    void execute(std::string_view sql, const Params& params = {});
    std::vector<Row> query(std::string_view sql, const Params& params = {});
    std::optional<Row> queryOne(std::string_view sql, const Params& params = {});
    // The first column of the first row, or nothing.
    std::optional<Value> queryValue(std::string_view sql, const Params& params = {});
    // queryOne for a read asked at every scan (the organization's zone or currency): the answer
    // read outside a transaction is kept until this connection runs a statement that writes, or
    // the engine sees another connection's commit.
    std::optional<Row> queryOneUntilWrite(std::string_view sql, const Params& params = {});
    // query for a long statement run at every scan (the desk's lookups): its prepared form is kept
    // on the connection for the next call, so a scan does not parse and plan it again. At most
    // kMostLastingStatements texts are kept; the engine prepares a kept one again after a schema change.
    std::vector<Row> queryKept(std::string_view sql, const Params& params = {});
    static constexpr std::size_t kMostLastingStatements = 16;
    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    bool tableExists(std::string_view table);
    // Whether main's schema holds a "table", "trigger" or "index" of the name; answered, as
    // tableExists is, from the names read once per schema version.
    bool schemaObjectExists(std::string_view type, std::string_view name);
    // Whether it holds every one of them, with one read of the schema version.
    bool schemaObjectsExist(std::string_view type, std::span<const std::string_view> names);
    // The same from the schema the engine holds in memory, without a read of the stored schema:
    // for checks made once per item of a batch, inside a transaction that already ran a statement.
    bool tableInLoadedSchema(const std::string& table);
    // Whether the table of the main schema has the column, from the schema held in memory.
    bool columnInLoadedSchema(const std::string& table, const std::string& column);
    // Runs create-if-missing upkeep unless it already ran on this connection at the committed
    // schema version now read and made nothing: that schema still holds all it makes.
    void runSchemaUpkeepOncePerVersion(std::string_view step, const std::function<void()>& upkeep);
    std::vector<std::string> columnNames(std::string_view table);

    FailureInjection& failureInjection() { return _failures; }
    sqlite3* handle() const { return _db; }

    // Checked before each statement run: throws TransactionAbortedError when a Transaction or
    // Savepoint is open but the engine has already ended its transaction (so the statement would
    // commit on its own), then the injected failure when one is due.
    void beforeStatement();
    void checkInjectedCommitFailure();
    // Counts statements that write (schema changes among them) as they start.
    void noteRun(sqlite3_stmt* statement);

    // Kept by Transaction and Savepoint: how many of them are open on this connection.
    // beganTransaction: the scope's own statement opened the engine's transaction.
    void enterScope(bool beganTransaction = false);
    void leaveScope() { --_openScopes; }

    // Kept by SchemaVersionScope: while one is open, schema checks read the schema version once,
    // until a statement that writes runs on this connection.
    void openSchemaVersionScope() { ++_schemaVersionScopes; }
    void closeSchemaVersionScope();

    [[noreturn]] void throwError(int code) const;

    // Kept by StatementCacheScope: while one is open, execute, query, queryOne and queryValue keep
    // their prepared statements for the next run of the same text.
    void openStatementCache() { ++_statementCacheScopes; }
    void closeStatementCache();
    // Hands a borrowed statement back (reset); false when the cache no longer keeps it.
    bool returnKeptStatement(sqlite3_stmt* statement);
    // The statement to run `sql`, for reads that step through rows themselves: a kept one while a
    // cache scope is open and it is free, else a new one.
    Statement prepare(std::string_view sql);

private:
    explicit Connection(sqlite3* db) : _db(db) {}

    struct KeptStatement {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
        // Kept past the cache scopes, until the connection closes (queryKept).
        bool lasting = false;
    };
    Statement prepareKept(std::string_view sql, bool lasting);
    // Finalizes the kept statements not in use; those kept across calls only when `lasting` too.
    void finalizeKeptStatements(bool lasting = true);

    // tableExists answers from the names of main's tables, triggers and indexes ("type name") read
    // at one committed schema version.
    // Each committed schema change raises the version, and a transaction's own changes raise it
    // above every version committed before that transaction began, so the same version read later
    // means the same tables: the engine keeps its parsed schema under the same rule.
    struct TableNames {
        std::int64_t schemaVersion = 0;
        std::set<std::string, std::less<>> names;
    };
    std::int64_t readSchemaVersion();
    // The engine's count of commits it has seen on the file, this connection's and others'.
    unsigned fileDataVersion() const;
    void readTableNames(std::int64_t schemaVersion);
    bool storedObjectExists(std::string_view type, std::string_view name);
    void forgetTableNames();

    sqlite3* _db = nullptr;
    FailureInjection _failures;
    int _openScopes = 0;
    int _statementCacheScopes = 0;
    std::unordered_map<std::string, KeptStatement> _keptStatements;
    std::optional<TableNames> _tableNames;
    // The schema version last read outside a transaction: a committed one.
    std::optional<std::int64_t> _committedSchemaVersion;
    sqlite3_stmt* _schemaVersionRead = nullptr;
    sqlite3_stmt* _tableNamesRead = nullptr;
    // Statements run on this connection that may write.
    std::uint64_t _writeRuns = 0;
    int _schemaVersionScopes = 0;
    struct ScopedSchemaVersion {
        std::uint64_t writeRuns = 0;
        std::int64_t version = 0;
    };
    std::optional<ScopedSchemaVersion> _scopedSchemaVersion;
    // queryOneUntilWrite's answers by statement and values, valid at these counts.
    struct ReadsUntilWrite {
        std::uint64_t writeRuns = 0;
        unsigned dataVersion = 0;
        std::unordered_map<std::string, std::optional<Row>> rows;
    };
    ReadsUntilWrite _readsUntilWrite;
    // The write count when the open Transaction or Savepoint began the engine's transaction.
    std::optional<std::uint64_t> _writeRunsAtBegin;
    // Upkeep steps by name, with the committed schema version at which each last made nothing.
    std::unordered_map<std::string, std::int64_t> _upkeepCurrentAt;
};

// Schema checks inside read the schema version once (a scan asks several).
class SchemaVersionScope {
public:
    explicit SchemaVersionScope(Connection& connection) : _connection(connection) {
        _connection.openSchemaVersionScope();
    }
    ~SchemaVersionScope() { _connection.closeSchemaVersionScope(); }
    SchemaVersionScope(const SchemaVersionScope&) = delete;
    SchemaVersionScope& operator=(const SchemaVersionScope&) = delete;

private:
    Connection& _connection;
};

// Keeps statements prepared on the connection for as long as it lives, so a batch that runs the
// same statements for every item prepares each once. Statements are reset after each run and
// finalized when the outermost scope ends.
class StatementCacheScope {
public:
    explicit StatementCacheScope(Connection& connection) : _connection(connection) {
        _connection.openStatementCache();
    }
    ~StatementCacheScope() { _connection.closeStatementCache(); }
    StatementCacheScope(const StatementCacheScope&) = delete;
    StatementCacheScope& operator=(const StatementCacheScope&) = delete;

private:
    Connection& _connection;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& _connection;
    bool _finished = false;
};

// SAVEPOINT ... RELEASE; rolls back to the savepoint on destruction unless released.
class Savepoint {
public:
    Savepoint(Connection& connection, std::string name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    Connection& _connection;
    std::string _name;
    bool _finished = false;
};

// Quotes an identifier for SQL text. Only for names from compile-time lists: never for input.
std::string quoteIdentifier(std::string_view name);
// Escapes %, _ and the escape character for a LIKE pattern used with ESCAPE '\'.
std::string escapeLike(std::string_view text);

}  // namespace shelvora::sqlite
