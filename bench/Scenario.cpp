#include "bench/Scenario.h"

#include "worklist/CodeSet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <sys/resource.h>

namespace zedo::bench {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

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
    return f.open(QIODevice::WriteOnly) && f.write("5", 1) == 1;
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double fileMb(const QString& path) {
    return double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

int listSizeFor(int classifierSize) {
    return int(std::lround(classifierSize * ListShare));
}

CodeSet spread(const QStringList& codes, int count, const QString& skip) {
    CodeSet set;
    const double step = double(codes.size()) / std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        qsizetype at = qsizetype(double(i) * step);
        if (codes[at] == skip)
            at = (at + 1) % codes.size();
        set.AddCode(codes[at]);
    }
    return set;
}

double Scenario::run(const QString& name, const std::function<void()>& body,
                     const std::function<QString()>& note) {
    // Memory freed by the steps before is handed back, so that RSS shows what lives.
    malloc_trim(0);
    m_peakResets = resetPeak();
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    body();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double cpu = cpuMs() - cpuBefore;
    const double peak = statusMb("VmHWM:");
    const double rss = statusMb("VmRSS:");
    out() << QString::asprintf("%-28s %8d %10.1f %11.1f %12.1f %8.0f  ", qPrintable(name), size, ms,
                               peak, rss, cpu)
          << note() << Qt::endl;
    return ms;
}

} // namespace zedo::bench
