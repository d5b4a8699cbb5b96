// The PostgreSQL server of the test fixture (sites/tests/pgserver.sh): a fresh database
// per test on its Unix socket, or the reason why there is no server.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <fstream>
#include <string>

namespace arvel::sites::test {

// The socket directory, or empty with `why`.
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
    return line;
}

// A connection of the test's own to `database` on the test server, for what a test does
// beside the registry (another program's tables, a lock held elsewhere); registered as
// `connection`: close it and remove it by that name when done.
inline QSqlDatabase pgConnection(const std::string& socketDir, const std::string& database, const QString& connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connection);
    db.setHostName(QString::fromStdString(socketDir));
    db.setUserName("arvel");
    db.setDatabaseName(QString::fromStdString(database));
    return db;
}

// Drops and makes database `name`; the URL to reach it, empty with `why` on failure.
inline std::string freshPgDatabase(const std::string& socketDir, const std::string& name, std::string& why)
{
    static std::atomic<int> n{0};
    const QString conn = QString("pg-admin-%1").arg(++n);
    bool ok = false;
    {
        QSqlDatabase db = pgConnection(socketDir, "postgres", conn);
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
    return ok ? "postgresql://arvel@/" + name + "?host=" + socketDir : std::string();
}

} // namespace arvel::sites::test
