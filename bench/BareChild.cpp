/*
 * Runs each bare-engine step in a child process and carries the request and the result across its
 * pipes. The parent's BareChild methods build a Request, encode it and pass it to runChild, which
 * starts this executable with the option, writes the bytes to its stdin and parses the key-value
 * lines it prints. In the child, serve decodes the request, stepOf turns the step name into a
 * callable over a BareEngine or a plain read, and serveRequest runs that callable once untimed and
 * once timed, then reads the memory. answer prints the result as text, or prints the failure on
 * stderr and exits with code 1.
 */
#include "bench/BareChild.h"

#include "bench/BareEngine.h"
#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"
#include "tools/ClassifierImporter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <functional>
#include <memory>
#include <utility>

namespace zedo::bench {

namespace {

constexpr int Classifier = classifier::Okved;

// What the parent asks of the child, written on its stdin.
struct Request {
    QString step;
    QString database;
    QByteArray password;
    QString text;
    QStringList codes;
};

// The field order here is the order decoded reads them in; a change to one must be made in both.
QByteArray encoded(const Request& r) {
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << r.step << r.database << r.password << r.text << r.codes;
    return bytes;
}

Request decoded(const QByteArray& bytes) {
    Request r;
    QDataStream s(bytes);
    s >> r.step >> r.database >> r.password >> r.text >> r.codes;
    if (s.status() != QDataStream::Ok)
        throw Failure{QStringLiteral("bare step: the request cannot be read")};
    return r;
}

// One "key value" line per field. Newlines in the note become spaces, because read takes the note
// as the rest of its one line.
QString written(const BareResult& r) {
    return QStringLiteral("ms %1\ncpu %2\npeak %3\nrss %4\ncount %5\ndata %6\nnote %7\n")
        .arg(r.ms)
        .arg(r.cpuMs)
        .arg(r.peakMb)
        .arg(r.rssMb)
        .arg(r.count)
        .arg(r.dataMb)
        .arg(QString(r.note).replace(u'\n', u' '));
}

// Parses what written prints. The note line is taken whole, spaces included, before any split.
// Every other line needs exactly a key and a value, so blank lines and unknown keys are skipped,
// and a key that is missing keeps its zero default. The count goes through double: "count 1234"
// gives 1234.
BareResult read(const QByteArray& text) {
    BareResult r;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("note ")) {
            r.note = QString::fromUtf8(line.mid(5));
            continue;
        }
        const QList<QByteArray> kv = line.split(' ');
        if (kv.size() != 2)
            continue;
        const double v = kv[1].toDouble();
        if (kv[0] == "ms")
            r.ms = v;
        else if (kv[0] == "cpu")
            r.cpuMs = v;
        else if (kv[0] == "peak")
            r.peakMb = v;
        else if (kv[0] == "rss")
            r.rssMb = v;
        else if (kv[0] == "count")
            r.count = qint64(v);
        else if (kv[0] == "data")
            r.dataMb = v;
    }
    return r;
}

qint64 readSides(const Request& r) {
    Connection db;
    db.open(r.database, Connection::Mode::ReadOnly, r.password);
    // Every one of the three columns is fetched, so its bytes are really read, but nothing is
    // kept.
    Statement select(db, QStringLiteral("SELECT K_O_D, INTERPRET, REL_KOD FROM %1")
                             .arg(classifierInfo(Classifier).TableName));
    int length = 0;
    qint64 rows = 0;
    while (select.step()) {
        ++rows;
        for (int c = 0; c < 3; ++c)
            select.data(c, &length);
    }
    ClassifierImporter reader;
    if (!reader.check(classifierInfo(Classifier).TableName, r.text))
        throw Failure{reader.error()};
    // The table's rows plus the edition's rows: 2000 installed rows and 2100 in the file give
    // 4100.
    return rows + reader.rowCount();
}

// The step a request names, ready to run; `data` is set for the scan of names.
std::function<qint64()> stepOf(const Request& r, std::unique_ptr<BareEngine>& engine,
                               double& data) {
    // read_sides needs no engine, so engine stays empty for it. Every other step opens one first,
    // and its lambda keeps a raw pointer that the caller's unique_ptr keeps alive through both
    // runs.
    if (r.step == QLatin1String("read_sides"))
        return [&r] { return readSides(r); };
    engine = std::make_unique<BareEngine>(r.database, r.password, Classifier);
    BareEngine* e = engine.get();
    if (r.step == QLatin1String("level_step"))
        return [&r, e] { return e->levelStep(r.text, r.codes); };
    if (r.step == QLatin1String("rebuild"))
        return [&r, e] { return e->rebuild(r.codes); };
    if (r.step == QLatin1String("like_codes"))
        return [&r, e] { return e->likeCodes(r.text); };
    if (r.step == QLatin1String("like_names"))
        return [&r, e] { return e->likeNames(r.text); };
    if (r.step == QLatin1String("context_search"))
        return [&r, e] { return qint64(e->contextSearch(r.text).size()); };
    if (r.step == QLatin1String("scan_names")) {
        // The names are loaded here, outside both runs, so neither run pays for the load. dataMb
        // is the buffer's size in MiB: 3145728 bytes give 3.
        e->loadNames();
        data = double(e->namesBytes()) / (1024.0 * 1024.0);
        return [&r, e] { return e->scanNames(r.text); };
    }
    throw Failure{QStringLiteral("bare step %1: unknown").arg(r.step)};
}

BareResult serveRequest(const Request& r) {
    std::unique_ptr<BareEngine> engine;
    BareResult result;
    const std::function<qint64()> step = stepOf(r, engine, result.dataMb);
    // The untimed warm-up brings the pages into the cache so that the timed run reads them warm;
    // the peak memory includes this run.
    step();
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    // Only the timed run's count is kept.
    result.count = step();
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.cpuMs = cpuMs() - cpuBefore;
    takeMemory(result);
    return result;
}

} // namespace

BareChild::BareChild(QString database, QByteArray password)
    : m_database(std::move(database)), m_password(std::move(password)) {}

BareResult BareChild::levelStep(const QString& parent, const QStringList& marked) const {
    return run(QStringLiteral("level_step"), parent, marked);
}

BareResult BareChild::rebuild(const QStringList& codes) const {
    return run(QStringLiteral("rebuild"), QString(), codes);
}

BareResult BareChild::likeCodes(const QString& text) const {
    return run(QStringLiteral("like_codes"), text);
}

BareResult BareChild::likeNames(const QString& text) const {
    return run(QStringLiteral("like_names"), text);
}

BareResult BareChild::contextSearch(const QString& text) const {
    return run(QStringLiteral("context_search"), text);
}

BareResult BareChild::scanNames(const QString& text) const {
    return run(QStringLiteral("scan_names"), text);
}

BareResult BareChild::readSides(const QString& edition) const {
    return run(QStringLiteral("read_sides"), edition);
}

QString BareChild::option() {
    return QStringLiteral("--bare");
}

BareResult BareChild::run(const QString& step, const QString& text,
                          const QStringList& codes) const {
    return runChild(option(), step, encoded({step, m_database, m_password, text, codes}));
}

int BareChild::serve() {
    return answer([] {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw Failure{QStringLiteral("bare step: no request")};
        return serveRequest(decoded(in.readAll()));
    });
}

// The child is this same executable, given its arguments directly with no shell. Closing the write
// channel after the request lets the child's readAll return. There is no time limit. A crash or
// any non-zero exit becomes a Failure that carries the child's trimmed stderr.
BareResult runChild(const QString& option, const QString& step, const QByteArray& request) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({option});
    child.start();
    if (!child.waitForStarted(-1))
        throw Failure{QStringLiteral("child step %1: %2").arg(step, child.errorString())};
    child.write(request);
    child.closeWriteChannel();
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw Failure{QStringLiteral("child step %1 failed: %2")
                          .arg(step, QString::fromUtf8(child.readAllStandardError()).trimmed())};
    return read(child.readAllStandardOutput());
}

// Only Failure and DbError become exit code 1 with a message; any other exception leaves the
// function.
int answer(const std::function<BareResult()>& serve) {
    try {
        out() << written(serve()) << Qt::flush;
        return 0;
    } catch (const Failure& f) {
        QTextStream(stderr) << f.text << Qt::endl;
    } catch (const DbError& e) {
        QTextStream(stderr) << e.message() << Qt::endl;
    }
    return 1;
}

// Reads two status fields by name: VmHWM, the peak resident size, and VmRSS, the current one.
void takeMemory(BareResult& result) {
    result.peakMb = statusMb("VmHWM:");
    result.rssMb = statusMb("VmRSS:");
}

} // namespace zedo::bench
