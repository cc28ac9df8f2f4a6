#pragma once

#include "bench/BareChild.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <functional>

namespace zedo {

class CodeSet;
class Query;

namespace bench {

// Where every line of the run goes.
QTextStream& out();

// Ends the run with a message; caught in main so that temporary folders are removed.
struct Failure {
    QString text;
};

// A value of /proc/self/status in MB, or -1 when it cannot be read.
double statusMb(const char* key);
// Sets VmHWM back to the current RSS (Linux 4.0 and later), so that the peak
// belongs to one scenario rather than to the whole run.
bool resetPeak();
// User and system time of the process: unlike the wall clock, it does not grow
// when other programs share the processors.
double cpuMs();
double fileMb(const QString& path);

// Working list sizes as parts of the classifier: 200 000 of 500 000.
constexpr double ListShare = 0.4;
int listSizeFor(int classifierSize);

// The first column of a statement's rows, with one bound value when given.
QStringList column(Query& q, const QString& sql, const QVariant& value = {});
// The code with the most children: where the step-down lines step down.
QString widestBranch(Query& q, const QString& table);

// Times one step and prints its line. The note is made after the clock stops.
class Scenario {
public:
    using Step = std::function<void()>;
    using Note = std::function<QString()>;
    // A bare step, run in a child process (BareChild).
    using Bare = std::function<BareResult()>;

    int size = 0;

    // Returns the wall-clock time of the step in milliseconds. With `bare`, the
    // engine alone doing the same work: run after the step's own numbers are taken,
    // it adds bare_ms and the ratio program/bare to the line.
    double run(const QString& name, const Step& body, const Note& note, const Bare& bare = {});
    // A program step run in a child process of its own, as a command of its own runs
    // (AdminChild): every column is the child's; `bare` as in run().
    double runInChild(const QString& name, const Bare& step, const Note& note,
                      const Bare& bare = {});
    // A line of a bare step alone, compared with a program step timed before: its
    // time_ms is empty, the other columns are the bare step's (of its child process).
    double runBare(const QString& name, double programMs, const Bare& bare, const Note& note);

    bool peakResets() const { return m_peakResets; }

private:
    struct Sample {
        double ms = 0;
        double cpu = 0;
        double peak = 0;
        double rss = 0;
    };
    Sample measure(const Step& body);
    // time_ms shows programMs when showTime; a negative bareMs leaves bare_ms and ratio "-".
    void print(const QString& name, const Sample& sample, bool showTime, double programMs,
               double bareMs, const QString& note) const;

    bool m_peakResets = false;
};

} // namespace bench

} // namespace zedo
