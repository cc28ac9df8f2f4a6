#include "core/Connection.h"

#include "core/DbError.h"
#include "core/Statement.h"
#include "core/TextFold.h"
#include "core/WordQuery.h"
#include "platform/UnhandledErrors.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace zedo {

namespace {

int noCaseCollation(void*, int aLen, const void* a, int bLen, const void* b) {
    return textfold::collate(static_cast<const char*>(a), aLen, static_cast<const char*>(b), bLen);
}

QString argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// A LIKE pattern folded once per statement. The usual "%text%" of a search also
// keeps its literal as folded UTF-8, so that each row is folded and searched as
// bytes instead of being converted to a QString.
struct LikePattern {
    QString folded;
    bool literal = false;
    std::string needle;

    LikePattern(sqlite3_value* pattern, QChar escape)
        : folded(textfold::foldText(argText(pattern))) {
        QString text;
        literal = textfold::containsLiteral(folded, escape, text);
        if (literal)
            needle = textfold::foldUtf8(text);
    }
    bool matches(sqlite3_value* value, QChar escape) const {
        if (!literal)
            return textfold::like(folded, textfold::foldText(argText(value)), escape);
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return textfold::containsFolded(needle, p ? p : "",
                                        std::size_t(sqlite3_value_bytes(value)));
    }
};

// like(pattern, text [, escape]) as SQLite calls it for "text LIKE pattern".
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL result
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // The folded pattern is kept between rows of one statement.
    auto* cached = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!cached) {
        sqlite3_set_auxdata(ctx, 0, new LikePattern(argv[0], escape),
                            [](void* p) { delete static_cast<LikePattern*>(p); });
        cached = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!cached) {
            // SQLite may drop auxdata at once; fall back to a local copy.
            sqlite3_result_int(ctx, LikePattern(argv[0], escape).matches(argv[1], escape));
            return;
        }
    }
    sqlite3_result_int(ctx, cached->matches(argv[1], escape));
}

WordQuery& wordQueryOf(sqlite3_context* ctx, sqlite3_value* text,
                       std::unique_ptr<WordQuery>& local) {
    // The query's words are stemmed once per statement.
    if (auto* kept = static_cast<WordQuery*>(sqlite3_get_auxdata(ctx, 0)))
        return *kept;
    sqlite3_set_auxdata(ctx, 0, new WordQuery(argText(text)),
                        [](void* p) { delete static_cast<WordQuery*>(p); });
    if (auto* kept = static_cast<WordQuery*>(sqlite3_get_auxdata(ctx, 0)))
        return *kept;
    local = std::make_unique<WordQuery>(argText(text));
    return *local;
}

// words(query, text, ...): 1 when the texts, read as one, hold every word of the
// query in any form (WordQuery); a NULL text holds no words.
void wordsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return; // NULL result
    // SQLite is C: nothing may unwind through it.
    try {
        std::unique_ptr<WordQuery> local;
        WordQuery& query = wordQueryOf(ctx, argv[0], local);
        thread_local std::vector<std::string> folded;
        std::vector<std::string_view> texts;
        folded.resize(std::size_t(argc - 1));
        for (int i = 1; i < argc; ++i) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
            std::string& f = folded[std::size_t(i - 1)];
            f.clear();
            if (p)
                textfold::foldUtf8(p, std::size_t(sqlite3_value_bytes(argv[i])), f);
            texts.push_back(f);
        }
        sqlite3_result_int(ctx, query.matchesAll(texts));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const QString s = argText(argv[0]);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

Connection::~Connection() {
    close();
}

void Connection::open(const QString& path, Mode mode, const QByteArray& key) {
    close();
    int flags = 0;
    switch (mode) {
    case Mode::ReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    if (path.isEmpty())
        throw DbError(QStringLiteral("Не задан путь к базе данных"));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("open");
        sqlite3_close(db);
        throw DbError(msg + QStringLiteral(": ") + path, rc);
    }
    m_db = db;
    m_path = path;
    // Another program writing the same file (the catalogue, shared by the program and
    // zedo-admin) holds it for a moment: wait for it rather than fail at once.
    sqlite3_busy_handler(m_db, &Connection::busyHandler, this);
    // Connections open on other threads too (the names index is read in the background).
    static std::atomic<quint64> openings{0};
    m_generation = ++openings;
    try {
        if (!key.isEmpty()) {
            if (sqlite3_key(m_db, key.constData(), int(key.size())) != SQLITE_OK)
                throw DbError(lastError());
            exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(CipherPageSize));
        }
        // Reading the schema is what detects a wrong key or a damaged file.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        registerFunctions();
    } catch (...) {
        close();
        throw;
    }
}

// Waits as SQLite's own busy timeout does (short sleeps first, then a tenth of a
// second at a time, BusyTimeoutMs in all), telling the notice when the wait begins.
int Connection::busyHandler(void* self, int count) {
    static constexpr int Delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int Steps = int(std::size(Delays));
    int waited = 0;
    for (int i = 0; i < std::min(count, Steps); ++i)
        waited += Delays[i];
    if (count >= Steps)
        waited += (count - Steps) * Delays[Steps - 1];
    const int delay = std::min(Delays[std::min(count, Steps - 1)], BusyTimeoutMs - waited);
    if (delay <= 0)
        return 0;
    const auto* connection = static_cast<const Connection*>(self);
    if (!connection->m_waiting) {
        connection->m_waiting = true;
        connection->tellWait(true);
    }
    sqlite3_sleep(delay);
    return 1;
}

void Connection::endWait() const {
    if (!m_waiting)
        return;
    m_waiting = false;
    tellWait(false);
}

// Runs inside SQLite, which no exception may cross.
void Connection::tellWait(bool waiting) const {
    if (!m_waitNotice)
        return;
    try {
        m_waitNotice(waiting);
    } catch (const std::exception& e) {
        UnhandledErrors::report(QString::fromUtf8(e.what()));
    } catch (...) {
        UnhandledErrors::report(QStringLiteral("Неизвестная ошибка"));
    }
}

bool Connection::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_path.clear();
}

QString Connection::lastError() const {
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

void Connection::exec(const QString& sql) {
    if (!m_db)
        throw DbError(QStringLiteral("База данных не открыта"));
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    endWait();
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : lastError();
        sqlite3_free(err);
        throw DbError(msg, rc);
    }
}

bool Connection::tableExists(const QString& name) const {
    if (!m_db)
        return false;
    Statement s(*this,
                QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    s.bindText(name);
    return s.step();
}

void Connection::registerFunctions() {
    // A connection without them would compare Cyrillic case-sensitively without a word.
    const auto check = [this](int rc, const char* what) {
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Не удалось зарегистрировать %1: %2")
                              .arg(QString::fromLatin1(what), lastError()),
                          rc);
    };
    // Overriding NOCASE makes columns declared COLLATE NOCASE compare Cyrillic
    // without regard to case in "=", "IN", ORDER BY and their indexes.
    check(sqlite3_create_collation(m_db, "NOCASE", SQLITE_UTF8, nullptr, noCaseCollation),
          "NOCASE");
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(sqlite3_create_function(m_db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr),
          "like");
    check(sqlite3_create_function(m_db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr),
          "like");
    check(
        sqlite3_create_function(m_db, "words", -1, flags, nullptr, wordsFunction, nullptr, nullptr),
        "words");
    check(sqlite3_create_function(
              m_db, "upper", 1, flags, nullptr,
              [](sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, true); },
              nullptr, nullptr),
          "upper");
    check(sqlite3_create_function(
              m_db, "lower", 1, flags, nullptr,
              [](sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, false); },
              nullptr, nullptr),
          "lower");
}

QString Connection::createCodeTable(const QStringList& codes) {
    const QString name = QStringLiteral("zedo_codes_%1").arg(++m_tempCounter);
    exec(QStringLiteral("CREATE TEMP TABLE %1 (K TEXT COLLATE NOCASE PRIMARY KEY)").arg(name));
    exec(QStringLiteral("BEGIN"));
    try {
        {
            Statement insert(
                *this, QStringLiteral("INSERT OR IGNORE INTO temp.%1 (K) VALUES (?)").arg(name));
            for (const QString& code : codes) {
                insert.bindText(code);
                insert.execute();
                insert.reset();
            }
        }
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        dropTempTable(name);
        throw;
    }
    return name;
}

void Connection::dropTempTable(const QString& name) {
    if (m_db)
        sqlite3_exec(m_db,
                     QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(name).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
}

void Connection::setCacheForFileSize(qint64 bytes) {
    const qint64 kib = std::min(bytes + (2 << 20), MaxCacheBytes) / 1024;
    exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
}

} // namespace zedo
