#pragma once

#include <string>
#include <string_view>
#include <vector>

// The datasets the local report runner reads, fixed at compile time: for each its tables and joins,
// the condition that keeps it inside the organization and the permitted libraries, every column it
// can show (an SQL expression and the kind of value it holds), every filter as a condition with
// bound values, its period column, the condition of each scope and its figures. Report requests
// name columns, filters, sorts and groups by key; only what is listed here ever reaches SQL text.
//
// Placeholders in the SQL texts, replaced by the runner with bound parameters:
//   {libraries}  the permitted library ids, one "?" each
//   {now}        the run's instant in the stored UTC text form
//   {today}      the organization's day, "YYYY-MM-DD"
//   {currency}   the organization's currency code, upper case
//   {utc_offset} the zone's offset as a date modifier ("21600 seconds"), for local days of instants
//   {value}      a filter's value ("?", or "?, ?, ..." for a list of values)
//   {tenant}     the organization's id
//
// Every row of a row query carries "__weight", the number of records it stands for: 1, or the
// records a row of the dataset's tally adds up.
namespace shelvora::ReportDatasets {

enum class ValueKind {
    Text,
    Date,     // "YYYY-MM-DD"
    Instant,  // stored UTC text, as stored
    Count,    // integer
    Minor,    // integer minor units; results declare them as money
    Decimal,  // integer minor units in SQL, shown as exact two-decimal text
    Code,     // a stored code (a status, type or method), lower case, shown by its label
};

struct Column {
    std::string key;
    std::string sql;
    ValueKind kind = ValueKind::Text;
    // The codes a Code column can hold, when they form a closed list (filters offer them).
    std::vector<std::string> codes = {};
    // For a value that is the first non-NULL of several expressions (`sql` is their COALESCE):
    // the expressions in order, so that a read taking the shared record apart reads each of them
    // where it belongs (per row or once per record).
    std::vector<std::string> firstOf = {};
};

// Whether values of the kind are texts, compared and sorted without regard to letter case.
inline bool isTextKind(ValueKind kind) { return kind == ValueKind::Text || kind == ValueKind::Code; }

struct Filter {
    std::string key;
    // A condition with one {value}; a list of values turns "= {value}" into "IN ({value})".
    std::string condition;
    // The values are compared in lower case (the condition lower-cases the column).
    bool lowerValues = false;
};

struct Scope {
    std::string key;
    std::string condition;
    // The column the period applies to under this scope, when it is not the dataset's own.
    std::string periodColumn;
};

// One figure over the dataset's rows: an aggregate over the row query's columns (quoted keys) that
// counts a row as "__weight" records where the dataset has a tally.
struct Figure {
    std::string key;
    std::string label;
    std::string sql;
    ValueKind kind = ValueKind::Count;
    // The row columns the aggregate reads.
    std::vector<std::string> columns;
};

// The dataset's records added up per a few of their columns, read in place of the records where a
// summary names no other column of theirs: the joined tables are then read once per tally row
// instead of once per record. A dataset may have several, tried in order.
struct Tally {
    // The FROM text with the tally under the aliases of the tables it stands for.
    std::string from;
    // An alias the tally stands for ("cp"), the columns under it that hold the records' values as
    // they are, and those that hold only their sum over a row's records (read through sums alone).
    struct Kept {
        std::string alias;
        std::vector<std::string> keys;
        std::vector<std::string> sums;
    };
    std::vector<Kept> kept;
    // Aliases of joined tables the tally does not read at all: no read it serves names them.
    std::vector<std::string> unread;
    // How many records a tally row stands for.
    std::string weight;
    // For a tally read in key ranges of its index, one library at a time: the index's rows
    // ("copies cp WHERE ..." with {libraries}, which lists one library then) and the key that
    // follows the library in the index (a NOT NULL text column). `from` holds {key_range} where it reads
    // those rows. Empty where the tally is always read whole.
    std::string rangeRows;
    std::string rangeKey;
};

// The record that many rows of a dataset of one row a record belong to (a copy's holding and title).
// A shown column whose SQL names only the shared record's tables is the same for all its rows, so a
// long read takes it once per shared record instead of once per row.
struct Shared {
    // The row's reference to the shared record ("cp.library_catalog_id").
    std::string key;
    // The shared record's tables under the dataset's aliases, and its own key over them.
    std::string from;
    std::string id;
    // The dataset's aliases that are not the shared record's: a column naming one is read per row.
    std::vector<std::string> rowAliases;
    // The rows' own tables without the shared record's, the base condition without its part on
    // the shared record, that part (checked where the record is read), and the record's aliases:
    // a long read whose conditions name no column of the record reads the rows without joining
    // the record's tables to each, and leaves out a row whose record is not read. Empty `rowFrom`
    // when the rows are always read joined.
    std::string rowFrom = {};
    std::string rowBase = {};
    std::string recordCondition = {};
    std::vector<std::string> recordAliases = {};
};

struct SortDefault {
    std::string column;
    bool descending = false;
};

struct Dataset {
    std::string name;
    std::string from;
    std::string tenantCondition;   // one "?" for the organization
    std::string libraryCondition;  // with {libraries}
    std::string baseCondition;     // always applied; may be empty
    std::string periodColumn;
    bool periodIsDate = false;  // the period column holds dates, not instants
    std::string idSql;
    // The position of a row's record in its table (its rowid), for datasets of one row a record:
    // the shown columns of many rows are read in this order, each table page once. May be empty.
    std::string rowSql;
    // The table whose rowid rowSql reads (the first of `from`); set with rowSql.
    std::string rowTable;
    // Rows are groups of this expression (aggregate columns); empty for one row per record.
    std::string groupBy;
    // The column whose sum a group and the chart's "minor" metric report; may be empty.
    std::string amountColumn;
    // The column holding each row's currency, when rows may be of several: groups and the chart
    // add up only the rows in the organization's currency.
    std::string currencyColumn;
    std::vector<std::string> searchColumns;
    std::vector<Column> columns;
    std::vector<Filter> filters;
    std::vector<Scope> scopes;
    std::vector<Figure> figures;
    std::vector<SortDefault> defaultSort;
    // The tallies that may serve a summary, the smallest first.
    std::vector<Tally> tallies;
    // The shared record of the rows, for datasets of one row a record; empty `key` when none.
    Shared shared;
    // The rows of the permitted libraries in the order of an index that begins with the
    // organization and library ("copies cp WHERE ..." with {libraries}), and the key that follows
    // the library in it (a NOT NULL text column): a summary whose plan searches an index by the
    // organization and libraries alone is read in key ranges of it, one library at a time. Empty
    // when none.
    std::string scopeRows;
    std::string scopeKey;
    // For a grouped dataset: the rows of a table the groups' records join ("library_catalogs lc
    // WHERE ..." with {libraries}, listing every permitted library) and a key of it that the groups
    // never split a distinct count over: every record with one value of the key falls in one range,
    // so a long run reads its groups in key ranges of it, each group's parts added up. Empty when
    // the dataset is always read in one statement.
    std::string groupRangeRows;
    std::string groupRangeKey;
    // The aggregate columns whose value for a group is the sum of their values over its parts
    // (counts, sums, distinct counts of the range key); every other column is the same in each
    // part of a group.
    std::vector<std::string> summedColumns;

    const Column* column(std::string_view key) const;
    const Filter* filter(std::string_view key) const;
    const Scope* scope(std::string_view key) const;
};

// The dataset of that name, or null.
const Dataset* find(std::string_view name);

// Every dataset, in a fixed order.
const std::vector<Dataset>& all();

}  // namespace shelvora::ReportDatasets
