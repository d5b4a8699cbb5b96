// The PostgreSQL server of the test fixture (sites/tests/pgserver.sh): a fresh database
// per test on its Unix socket (or, with ARVEL_PG_TCP=1, on its loopback port), or the
// reason why there is no server.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

namespace arvel::sites::test {

// The socket directory, or empty with `why`.
// Where the server is: its socket folder, or "HOST:PORT" of its loopback port. Empty with `why`.
inline std::string pgSocketDir(std::string& why, const char* stateFile)
{
    std::ifstream f(stateFile);
    std::string line;
    if (!f || !std::getline(f, line)) {
        why = std::string("no PostgreSQL test server (the fixture sites_pgserver_start did not run; state file ") +
              stateFile + ")";
        return {};
    }
    if (line.rfind("none:", 0) == 0) {
        why = line.substr(5);
        return {};
    }
    const char* tcp = std::getenv("ARVEL_PG_TCP");
    if (tcp && std::string(tcp) == "1") {
        std::string kind, host, port;
        if (!(f >> kind >> host >> port) || kind != "tcp") {
            why = "the test server listens on no loopback port";
            return {};
        }
        return host + ":" + port;
    }
    return line;
}

// An administrator's connection to the server of pgSocketDir().
inline void pgAdmin(QSqlDatabase& db, const std::string& server, const QString& database)
{
    const auto colon = server.rfind(':');
    if (server.front() != '/' && colon != std::string::npos) {
        db.setHostName(QString::fromStdString(server.substr(0, colon)));
        db.setPort(std::stoi(server.substr(colon + 1)));
    } else {
        db.setHostName(QString::fromStdString(server));
    }
    db.setUserName("arvel");
    db.setDatabaseName(database);
}

// A connection of the test's own to `database` on the test server, for what a test does
// beside the registry (another program's tables, a lock held elsewhere); registered as
// `connection`: close it and remove it by that name when done.
inline QSqlDatabase pgConnection(const std::string& server, const std::string& database, const QString& connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connection);
    pgAdmin(db, server, QString::fromStdString(database));
    return db;
}

// Drops and makes database `name`; the URL to reach it, empty with `why` on failure.
inline std::string freshPgDatabase(const std::string& server, const std::string& name, std::string& why)
{
    static std::atomic<int> n{0};
    const QString conn = QString("pg-admin-%1").arg(++n);
    bool ok = false;
    {
        QSqlDatabase db = pgConnection(server, "postgres", conn);
        if (!db.open()) {
            why = db.lastError().text().toStdString();
        } else {
            QSqlQuery q(db);
            const QString quoted = "\"" + QString::fromStdString(name) + "\"";
            ok = q.exec("DROP DATABASE IF EXISTS " + quoted + " WITH (FORCE)") && q.exec("CREATE DATABASE " + quoted);
            if (!ok)
                why = q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (!ok)
        return {};
    if (server.front() != '/')
        return "postgresql://arvel@" + server + "/" + name;
    return "postgresql://arvel@/" + name + "?host=" + server;
}

} // namespace arvel::sites::test
