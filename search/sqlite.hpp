#pragma once

#include "platform/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vorrel::search {

// A thin owner of one SQLite connection and its statements. Failures become texts, and a file that is
// damaged or is no database at all is told apart from any other failure so the caller can start it again.
class Statement;

class Database {
  public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // Opens (creating) the database file for reading and writing.
    static Result<Database> open(std::filesystem::path const& file);

    Result<void> execute(char const* sql);
    Result<Statement> prepare(std::string_view sql);

    // The last failure was the file's fault: damaged, not a database, or cut short.
    bool damaged() const { return m_damaged; }
    // The primary result code of the last failure (SQLITE_ERROR for a statement SQLite refused to run).
    int failure() const { return m_failure; }
    sqlite3* handle() const { return m_db; }

    Error error(std::string_view doing);

  private:
    sqlite3* m_db = nullptr;
    bool m_damaged = false;
    int m_failure = 0;
    friend class Statement;
};

class Statement {
  public:
    Statement() = default;
    Statement(Database& database, sqlite3_stmt* statement) : m_database(&database), m_statement(statement) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    Statement& bind(int index, std::string_view text);
    Statement& bind_blob(int index, std::string_view bytes);
    Statement& bind(int index, std::int64_t value);

    // True while there is a row to read, false at the end.
    Result<bool> step();
    // Runs a statement that answers no rows, then makes it ready for the next bindings.
    Result<void> run();
    void reset();

    std::int64_t integer(int column) const;
    std::string_view text(int column) const;

  private:
    Database* m_database = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace vorrel::search
