#include "sites/dburl.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

using namespace arvel;
using namespace arvel::sites;

TEST(DbUrl, NamesOfBothKinds)
{
    struct Case {
        const char* url;
        DbTarget::Kind kind;
        const char *path, *user, *host;
        int port;
        const char* database;
    };
    const Case cases[] = {
        {"sqlite:/tmp/a b/sites.sqlite", DbTarget::Kind::Sqlite, "/tmp/a b/sites.sqlite", "", "", 0, ""},
        {"sqlite:///var/x.sqlite", DbTarget::Kind::Sqlite, "/var/x.sqlite", "", "", 0, ""},
        {"/home/u/sites.sqlite", DbTarget::Kind::Sqlite, "/home/u/sites.sqlite", "", "", 0, ""},
        {"postgresql://tech@db.example:6543/arvel", DbTarget::Kind::Postgres, "", "tech", "db.example", 6543, "arvel"},
        {"postgres://tech@db.example/arvel", DbTarget::Kind::Postgres, "", "tech", "db.example", 0, "arvel"},
        {"postgresql://tech@/arvel?host=/run/pg%20sock", DbTarget::Kind::Postgres, "", "tech", "/run/pg sock", 0, "arvel"},
        {"postgresql://tech@/arvel?host=/tmp/s&port=5433", DbTarget::Kind::Postgres, "", "tech", "/tmp/s", 5433, "arvel"},
        {"postgresql://[::1]:5432/arvel", DbTarget::Kind::Postgres, "", "", "::1", 5432, "arvel"},
        {"postgresql://t%40x@h/d%2Dx", DbTarget::Kind::Postgres, "", "t@x", "h", 0, "d-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string why;
        const auto t = parseDbUrl(c.url, why);
        ASSERT_TRUE(t) << why;
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->path, c.path);
        EXPECT_EQ(t->user, c.user);
        EXPECT_EQ(t->host, c.host);
        EXPECT_EQ(t->port, c.port);
        EXPECT_EQ(t->database, c.database);
    }
}

TEST(DbUrl, RefusedNamesSayWhy)
{
    setLanguage(LangEnglish);
    struct Case {
        const char* url;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"postgresql://tech:secret@host/db", "pgpass"},
        {"postgresql://tech@host/db?password=secret", "pgpass"},
        {"postgresql://tech@host/", "database name"},
        {"postgresql://tech@host:99999/db", "port"},
        {"postgresql://tech@host:5x/db", "port"},
        {"postgresql://tech@host/db?sslmode", "sslmode"},
        {"postgresql://tech@host/db?colour=red", "unknown option"},
        {"mysql://tech@host/db", "unknown database kind"},
        {"sqlite:", "no file"},
        {"postgresql://t%4@h/db", "user"},
        // Names that keep nothing: every contact would be lost without a word.
        {":memory:", "keeps nothing"},
        {"sqlite::memory:", "keeps nothing"},
        {"sqlite:file::memory:", "keeps nothing"},
        {"sqlite:file:/tmp/x.sqlite?mode=memory", "keeps nothing"},
        // A blank in front made a folder named " sqlite:" in the working directory.
        {" sqlite:/tmp/x.sqlite", "blank"},
        {"\tpostgresql://tech@host/db", "blank"},
        {"/tmp/x.sqlite ", "blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string why;
        EXPECT_FALSE(parseDbUrl(c.url, why));
        EXPECT_NE(why.find(c.reasonPart), std::string::npos) << why;
    }
    // The reasons follow the program's language.
    setLanguage(LangGerman);
    std::string why;
    EXPECT_FALSE(parseDbUrl("postgresql://tech@host/db?colour=red", why));
    EXPECT_EQ(why, "unbekannte Option 'colour'");
    setLanguage(LangPolish);
}
