/*
 * Wraps one SQLite connection and its prepared statements in move-only owners, each closing or
 * finalizing its handle once. Database::error turns the connection's last failure into an Error
 * text, records the primary code and flags corruption or a non-database file as damaged. A
 * Statement keeps the address of its Database so its failures take that same path; the Database
 * must outlive its statements and stay in place while they exist.
 */
#include "search/sqlite.hpp"

#include "platform/fs.hpp"

#include <sqlite3.h>
#include <utility>

namespace vorrel::search {

Database::~Database() {
    if (m_db)
        sqlite3_close_v2(m_db);
}

Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_damaged(other.m_damaged), m_failure(other.m_failure) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // Closes its own connection before taking the other's; the other is left empty, so only
        // one owner ever closes a handle.
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
        m_damaged = other.m_damaged;
        m_failure = other.m_failure;
    }
    return *this;
}

Result<Database> Database::open(std::filesystem::path const& file) {
    Database out;
    // No mutex of SQLite's own per connection: each connection is used by one thread at a time.
    int const flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // SQLite can hand back a handle even when opening fails; error then reads its message, and
    // out's destructor closes it.
    int const code = sqlite3_open_v2(platform::utf8_of(file).c_str(), &out.m_db, flags, nullptr);
    if (code != SQLITE_OK)
        return out.error("opening the search index");
    // Extended codes are on, so error masks them down to the primary code.
    sqlite3_extended_result_codes(out.m_db, 1);
    return out;
}

Error Database::error(std::string_view doing) {
    // The mask maps variants to their family, e.g. 267 & 0xff = 11, SQLITE_CORRUPT; with no
    // connection the failure counts as SQLITE_CANTOPEN.
    int const code = m_db ? sqlite3_errcode(m_db) & 0xff : SQLITE_CANTOPEN;
    m_damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    m_failure = code;
    std::string text = "Search index failed while " + std::string(doing) + ": ";
    text += m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    return Error{std::move(text)};
}

Result<void> Database::execute(char const* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return error("updating");
    return {};
}

Result<Statement> Database::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // Marked persistent because prepared statements are kept and run many times.
    if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK)
        return error("preparing a query");
    return Statement(*this, statement);
}

Statement::~Statement() {
    if (m_statement)
        sqlite3_finalize(m_statement);
}

Statement::Statement(Statement&& other) noexcept
    : m_database(other.m_database), m_statement(std::exchange(other.m_statement, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_database = other.m_database;
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
    sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Result<bool> Statement::step() {
    int const code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    return m_database->error("reading");
}

Result<void> Statement::run() {
    auto const stepped = step();
    // Resets and clears bindings even after a failure, so the statement can be bound and run
    // again.
    reset();
    if (!stepped)
        return Error{stepped.error()};
    return {};
}

void Statement::reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string_view Statement::text(int column) const {
    // Reads raw bytes so SQLite converts nothing; the view lives only until the next step or
    // reset, and a NULL or empty value gives an empty view.
    auto const* bytes = static_cast<char const*>(sqlite3_column_blob(m_statement, column));
    int const size = sqlite3_column_bytes(m_statement, column);
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(size)) : std::string_view();
}

} // namespace vorrel::search
