// Where the registry lives, from the name the user gives it: "sqlite:PATH" (or a
// plain path) for a SQLite file, the usual PostgreSQL URI for a server:
// "postgresql://USER@HOST[:PORT]/DB" or, over a Unix socket, "postgresql://USER@/DB?host=/dir".
// A password in the name is refused: it belongs in ~/.pgpass or PGPASSWORD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arvel::sites {

struct DbTarget {
    enum class Kind { Sqlite, Postgres } kind = Kind::Sqlite;
    std::string path;        // SQLite file
    std::string user;        // PostgreSQL
    std::string host;        // host name, or the socket directory (starts with '/')
    int port = 0;            // 0: the server's default
    std::string database;
};

// Nullopt with `why` (English) when the name cannot be used.
std::optional<DbTarget> parseDbUrl(std::string_view url, std::string& why);

} // namespace arvel::sites
