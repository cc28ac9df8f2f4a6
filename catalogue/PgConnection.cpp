/*
 * Wraps one libpq connection and keeps secrets out of connection strings and messages. open()
 * refuses a string that holds a password, adds a connect timeout, an application name and UTF-8
 * encoding, and keeps the connection only if it succeeds. exec() checks that the number of values
 * matches the highest $n, then hands the statement to run(), which reconnects a dropped connection
 * first and binds every value as text. transaction() wraps statements in begin()/commit() and
 * repeats them once when the connection was lost. run() stores the changed-row count in m_changed,
 * which execute() reads before the commit overwrites it.
 */
#include "catalogue/PgConnection.h"

#include "core/DbError.h"

#include <QUrl>
#include <libpq-fe.h>

#include <cstring>
#include <map>
#include <optional>

namespace zedo {

namespace {

// Seconds to wait for a server: an unreachable one must not hold up the start.
const char* const DefaultConnectTimeout = "5";

using Options = std::map<QByteArray, QByteArray>;

// Frees the option arrays from PQconninfoParse and PQconndefaults when the list goes out of scope.
struct OptionsDeleter {
    void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};
using OptionList = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The options the string sets; nothing when libpq cannot read it.
std::optional<Options> parse(const QString& connection, QString* error = nullptr) {
    char* message = nullptr;
    OptionList list(PQconninfoParse(connection.toUtf8().constData(), &message));
    if (!list) {
        if (error && message)
            *error = QString::fromUtf8(message).trimmed();
        PQfreemem(message);
        return std::nullopt;
    }
    Options options;
    // The array ends at an entry whose keyword is null. An empty value is dropped, so describe()
    // falls back to libpq's default for it, as if it were unset.
    for (const PQconninfoOption* o = list.get(); o->keyword; ++o) {
        if (o->val && *o->val)
            options[o->keyword] = o->val;
    }
    return options;
}

// libpq's defaults (environment, then built-in) for what the string leaves out.
Options defaults() {
    Options options;
    OptionList list(PQconndefaults());
    // PQconndefaults can return null when out of memory, so o is checked before use, unlike in
    // parse().
    for (const PQconninfoOption* o = list.get(); o && o->keyword; ++o) {
        if (o->val && *o->val)
            options[o->keyword] = o->val;
    }
    return options;
}

// The string's own value wins over libpq's default. For example, with "host=db" and PGPORT=6543 in
// the environment, "port" gives "6543". It returns an empty QString when neither has the key.
QString value(const Options& set, const Options& fallback, const char* key) {
    auto it = set.find(key);
    if (it == set.end()) {
        it = fallback.find(key);
        if (it == fallback.end())
            return {};
    }
    return QString::fromUtf8(it->second);
}

// Whether a string libpq could not read may hold a secret: libpq's message about
// it can quote any part of it, and is then not shown. libpq decodes %XX in the
// names and values of an address, so the decoded text is looked at too.
bool mayHoldSecret(const QString& connection) {
    const QString decoded = QUrl::fromPercentEncoding(connection.toUtf8());
    for (const QString& text : {connection, decoded}) {
        if (text.contains(QLatin1String("pass"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("secret"), Qt::CaseInsensitive))
            return true;
        // user:secret@host
        const qsizetype at = text.indexOf(QLatin1Char('@'));
        if (at >= 0 && text.left(at).count(QLatin1Char(':')) > 1)
            return true;
    }
    return false;
}

// True when a statement only reads.
bool readsOnly(const QByteArray& sql) {
    // "  select 1" passes once trimmed and uppercased, while "SELECT\n1" or "WITH …" does not.
    // Only statements that pass may be run a second time.
    return sql.trimmed().left(7).toUpper() == "SELECT ";
}

// The highest $n a statement names, outside quoted text.
int highestParameter(const QByteArray& sql) {
    int highest = 0;
    bool quoted = false;
    // Each apostrophe flips the quoted state, so a doubled '' flips twice and the state stays
    // right. For "a = $1 AND b = '$2' AND c = $10" the result is 10. A '$' with no digits after it
    // yields 0, which changes nothing.
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (c == '$' && !quoted) {
            int n = 0;
            qsizetype j = i + 1;
            for (; j < sql.size() && sql[j] >= '0' && sql[j] <= '9'; ++j)
                n = n * 10 + (sql[j] - '0');
            highest = std::max(highest, n);
            // Leaves i on the last digit, so ++i resumes after the number.
            i = j - 1;
        }
    }
    return highest;
}

} // namespace

void PgConnection::ConnDeleter::operator()(pg_conn* c) const {
    PQfinish(c);
}

PgConnection::PgConnection() = default;
PgConnection::~PgConnection() = default;

// Any '=' is enough, so a keyword/value string such as "dbname=x" counts as a server setting.
bool PgConnection::isConnectionString(const QString& setting) {
    const QString s = setting.trimmed();
    return s.startsWith(QLatin1String("postgresql://")) ||
           s.startsWith(QLatin1String("postgres://")) || s.contains(QLatin1Char('='));
}

bool PgConnection::hasPassword(const QString& connection) {
    OptionList list(PQconninfoParse(connection.toUtf8().constData(), nullptr));
    if (!list)
        return mayHoldSecret(connection);
    // libpq marks the options that hold secrets (password, sslpassword, …) with "*";
    // the string names only what it sets, however it was spelt.
    for (const PQconninfoOption* o = list.get(); o->keyword; ++o) {
        // A non-null val means the string set the option, so even an empty secret counts here,
        // unlike in parse().
        if (o->val && o->dispchar && std::strchr(o->dispchar, '*'))
            return true;
    }
    return false;
}

QString PgConnection::describe(const QString& connection) {
    const std::optional<Options> parsed = parse(connection);
    // libpq's defaults would name a server the string may not mean.
    if (!parsed)
        return QStringLiteral("сервер из строки подключения, которая не разобрана");
    const Options& set = *parsed;
    const Options fallback = defaults();
    QString host = value(set, fallback, "host");
    if (host.isEmpty())
        host = value(set, fallback, "hostaddr");
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    QString port = value(set, fallback, "port");
    if (port.isEmpty())
        port = QStringLiteral("5432");
    QString db = value(set, fallback, "dbname");
    if (db.isEmpty())
        db = value(set, fallback, "user");
    return QStringLiteral("база %1 на %2:%3").arg(db, host, port);
}

void PgConnection::open(const QString& connection) {
    // Closing first means that a throw below leaves the object closed, not still on the previous
    // server. m_connection is set before the checks so serverName() names the string that failed.
    close();
    m_connection = connection;
    const QString server = describe(connection);
    if (hasPassword(connection))
        throw DbError(QStringLiteral("Строка подключения к серверу (%1) содержит пароль; пароль "
                                     "задаётся в ~/.pgpass или PGPASSWORD")
                          .arg(server));
    QString error;
    auto options = parse(connection, &error);
    if (!options) {
        // libpq's message may quote the string, so it is dropped. The trailing ": " is then
        // removed by trimmed().
        if (mayHoldSecret(connection))
            error.clear();
        throw DbError(
            QStringLiteral("Строка подключения к серверу не разобрана: %1").arg(error).trimmed());
    }
    // try_emplace keeps a timeout or name the string already gives. The encoding is always forced,
    // because run() converts every text with toUtf8/fromUtf8.
    options->try_emplace("connect_timeout", DefaultConnectTimeout);
    options->try_emplace("application_name", "zedo");
    (*options)["client_encoding"] = "UTF8";
    // The pointers refer into the QByteArrays held by options, which live past PQconnectdbParams.
    // The final nulls end both arrays. An expand_dbname of 0 keeps dbname from being read as a
    // connection string itself.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, val] : *options) {
        keys.push_back(key.constData());
        values.push_back(val.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    std::unique_ptr<pg_conn, ConnDeleter> conn(PQconnectdbParams(keys.data(), values.data(), 0));
    // A null conn means libpq could not allocate one, and then there is no message to show.
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        const QString reason =
            conn ? QString::fromUtf8(PQerrorMessage(conn.get())).trimmed() : QString();
        throw DbError(
            QStringLiteral("Не удалось подключиться к серверу (%1): %2").arg(server, reason));
    }
    // The server's notices ("already exists, skipping") are no business of the user's.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    m_conn = std::move(conn);
}

void PgConnection::close() {
    m_conn.reset();
}

bool PgConnection::isOpen() const {
    return m_conn != nullptr;
}

QString PgConnection::serverName() const {
    return describe(m_connection);
}

PgConnection::Rows PgConnection::exec(const QString& sql, const QStringList& values) {
    const QByteArray text = sql.toUtf8();
    const int named = highestParameter(text);
    // For "WHERE a = $1 AND b = $3" exactly 3 values are required, even though $2 is never used.
    if (named != values.size())
        throw DbError(QStringLiteral("Запросу нужно значений: %1, а передано: %2")
                          .arg(named)
                          .arg(values.size()));
    // This is decided before the first run. A SELECT inside a transaction is not repeated, because
    // the transaction was lost with the connection.
    const bool repeatable = !inTransaction() && readsOnly(text);
    try {
        return run(text, values);
    } catch (const DbError&) {
        if (!repeatable || !lost())
            throw;
    }
    return run(text, values);
}

PgConnection::Rows PgConnection::run(const QByteArray& text, const QStringList& values) {
    if (!m_conn)
        throw DbError(QStringLiteral("Нет подключения к серверу каталога"));
    pg_conn* conn = m_conn.get();
    // The connection was lost by an earlier statement: this one opens it again.
    if (PQstatus(conn) == CONNECTION_BAD) {
        PQreset(conn);
        if (PQstatus(conn) != CONNECTION_OK)
            throw DbError(
                QStringLiteral("Не удалось подключиться к серверу (%1): %2")
                    .arg(serverName(), QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    }
    std::vector<QByteArray> bytes;
    std::vector<const char*> pointers;
    // Reserving keeps the vector from reallocating while pointers to its elements are collected.
    bytes.reserve(values.size());
    for (const QString& v : values) {
        bytes.push_back(v.toUtf8());
        pointers.push_back(bytes.back().constData());
    }
    // Null types let the server infer them, and null lengths and formats mean text values. The
    // final 0 asks for text results.
    Result result(PQexecParams(conn, text.constData(), int(pointers.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        QString message =
            result ? QString::fromUtf8(PQresultErrorMessage(result.get())) : QString();
        // A failure with no result-level message, such as a dropped connection, takes the
        // connection's message instead.
        if (message.trimmed().isEmpty())
            message = QString::fromUtf8(PQerrorMessage(conn));
        throw DbError(message.trimmed());
    }
    Rows rows;
    PGresult* r = result.get();
    const int columns = PQnfields(r);
    for (int c = 0; c < columns; ++c)
        rows.columns << QString::fromUtf8(PQfname(r, c));
    const int count = PQntuples(r);
    rows.values.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << QString::fromUtf8(PQgetvalue(r, i, c), PQgetlength(r, i, c));
        rows.values.push_back(std::move(row));
    }
    // PQcmdTuples gives "3" for "UPDATE 3" and an empty string for statements without a count, so
    // BEGIN or COMMIT reset this to 0.
    m_changed = QByteArray(PQcmdTuples(r)).toLongLong();
    return rows;
}

qint64 PgConnection::execute(const QString& sql, const QStringList& values) {
    qint64 changed = 0;
    transaction([&] {
        exec(sql, values);
        // Read here because commit() runs COMMIT next, which sets m_changed back to 0.
        changed = m_changed;
    });
    return changed;
}

void PgConnection::transaction(const std::function<void()>& statements) {
    if (inTransaction()) {
        statements();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            begin();
            statements();
        } catch (const DbError&) {
            // lost() is read before rollback(). The retried begin() then reaches run(), which
            // reconnects.
            const bool again = attempt == 1 && lost();
            rollback();
            if (again)
                continue;
            throw;
        }
        // Outside the try, so a failed COMMIT propagates with no rollback here.
        commit();
        return;
    }
}

void PgConnection::begin() {
    exec(QStringLiteral("BEGIN"));
}

void PgConnection::commit() {
    exec(QStringLiteral("COMMIT"));
}

bool PgConnection::inTransaction() const {
    if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    // PQTRANS_INERROR counts as well: an aborted transaction still needs its rollback before new
    // statements run.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PgConnection::lost() const {
    return m_conn && PQstatus(m_conn.get()) == CONNECTION_BAD;
}

int PgConnection::backendPid() const {
    return m_conn ? PQbackendPID(m_conn.get()) : 0;
}

void PgConnection::rollback() noexcept {
    // A lost connection has nothing to roll back: the server did it when it went.
    if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK ||
        PQtransactionStatus(m_conn.get()) == PQTRANS_IDLE)
        return;
    // Errors are ignored and the result is freed at once, which keeps the noexcept promise.
    PQclear(PQexec(m_conn.get(), "ROLLBACK"));
}

} // namespace zedo
