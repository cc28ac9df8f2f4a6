/*
 * Times bench steps and prints one fixed-width line per step, using helpers that read the
 * process's memory from /proc/self and its CPU time from getrusage. measure() trims the heap,
 * resets the peak, runs the step under a wall clock, and takes CPU, peak and RSS afterwards. run()
 * prints that Sample, while runInChild() and runBare() build the Sample from a child's BareResult
 * instead. A bare step is called only after the program step's numbers are taken, and the note
 * only after that, so neither counts in the program's time and a note can report what the bare
 * step stored.
 */
#include "bench/Scenario.h"

#include "core/Query.h"
#include "worklist/CodeSet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <sys/resource.h>

namespace zedo::bench {

// Created on first use and shared by every caller, so all lines go through one buffered stream on
// stdout.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

// Reads the whole file and takes the first line that starts with `key`. For "VmHWM:   123456 kB",
// the rest after the key trims to "123456 kB", its first word gives 123456, and dividing by 1024
// gives about 120.6 MB. A file that cannot be opened or a key that is not found gives -1.
double statusMb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

bool resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // False when the file cannot be opened or the single byte is not written; measure() keeps this
    // result for peakResets().
    return f.open(QIODevice::WriteOnly) && f.write("5", 1) == 1;
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A timeval of 2 s and 500000 µs gives 2000 + 500 = 2500 ms.
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double fileMb(const QString& path) {
    return double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

QStringList column(Query& q, const QString& sql, const QVariant& value) {
    // Closing and clearing first lets one query serve statement after statement; the default,
    // invalid QVariant binds nothing.
    q.close();
    q.clear();
    q.addLine(sql);
    if (value.isValid())
        q.addValue(value);
    q.open();
    QStringList values;
    values.reserve(q.recordCount());
    for (int r = 0; r < q.recordCount(); ++r)
        values << q.rows()->text(r, 0);
    return values;
}

QString widestBranch(Query& q, const QString& table) {
    // The table name comes from the classifier table only.
    const QStringList widest = column(q, QStringLiteral("SELECT REL_KOD FROM %1 "
                                                        "WHERE REL_KOD <> '' GROUP BY REL_KOD "
                                                        "ORDER BY count(*) DESC LIMIT 1")
                                             .arg(table));
    // An empty string when the statement returns no row, for example when every REL_KOD is empty;
    // main treats that as a failure.
    return widest.value(0);
}

int listSizeFor(int classifierSize) {
    // 500 000 × 0.4 gives 200 000. lround rounds halves away from zero, so a fractional share
    // still gives a whole list size.
    return int(std::lround(classifierSize * ListShare));
}

double Scenario::run(const QString& name, const Step& body, const Note& note, const Bare& bare) {
    const Sample sample = measure(body);
    // The bare step runs only after measure() has returned, so its child process never adds to
    // this step's time or peak.
    const double bareMs = bare ? bare().ms : -1;
    print(name, sample, true, sample.ms, bareMs, note());
    return sample.ms;
}

double Scenario::runInChild(const QString& name, const Bare& step, const Note& note,
                            const Bare& bare) {
    const BareResult result = step();
    // Every column comes from the child's own numbers; the bench's own process is not measured
    // here.
    const Sample sample{result.ms, result.cpuMs, result.peakMb, result.rssMb};
    const double bareMs = bare ? bare().ms : -1;
    print(name, sample, true, sample.ms, bareMs, note());
    return sample.ms;
}

double Scenario::runBare(const QString& name, double programMs, const Bare& bare,
                         const Note& note) {
    const BareResult result = bare();
    const Sample sample{result.ms, result.cpuMs, result.peakMb, result.rssMb};
    // showTime is false, so time_ms prints "-" while the ratio still uses programMs divided by the
    // bare time.
    print(name, sample, false, programMs, sample.ms, note());
    return sample.ms;
}

Scenario::Sample Scenario::measure(const Step& body) {
    // Memory freed by the steps before is handed back, so that RSS shows what lives.
    malloc_trim(0);
    // Done before the clock starts, so the peak read afterwards covers this step alone when the
    // kernel allows the reset.
    m_peakResets = resetPeak();
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    body();
    Sample sample;
    // Nanoseconds divided by 1e6 give fractional milliseconds.
    sample.ms = double(timer.nsecsElapsed()) / 1e6;
    sample.cpu = cpuMs() - cpuBefore;
    // Both values are read after the step and before the note runs, so the note's own work is not
    // counted.
    sample.peak = statusMb("VmHWM:");
    sample.rss = statusMb("VmRSS:");
    return sample;
}

void Scenario::print(const QString& name, const Sample& sample, bool showTime, double programMs,
                     double bareMs, const QString& note) const {
    auto number = [](double value, const char* format) {
        // Negative values mean "not measured" and print as "-".
        return value < 0 ? QStringLiteral("-") : QString::asprintf(format, value);
    };
    // The 0.001 ms floor keeps a bare time of 0 from dividing by zero: 5 ms against 0 ms gives a
    // ratio of 5000.
    const double ratio = bareMs < 0 ? -1 : programMs / std::max(bareMs, 0.001);
    out() << QString::asprintf(
                 "%-28s %8d %10s %11.1f %12.1f %8.0f %10s %7s  ", qPrintable(name), size,
                 qPrintable(number(showTime ? programMs : -1, "%.1f")), sample.peak, sample.rss,
                 sample.cpu, qPrintable(number(bareMs, "%.1f")), qPrintable(number(ratio, "%.2f")))
          << note << Qt::endl;
}

} // namespace zedo::bench
