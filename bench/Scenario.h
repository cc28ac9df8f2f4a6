#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace zedo {

class CodeSet;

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
// `count` codes spread evenly over the sorted codes, without `skip`.
CodeSet spread(const QStringList& codes, int count, const QString& skip);

// Times one step and prints its line. The note is made after the clock stops.
class Scenario {
public:
    int size = 0;

    // Returns the wall-clock time of the step in milliseconds.
    double run(const QString& name, const std::function<void()>& body,
               const std::function<QString()>& note);

    bool peakResets() const { return m_peakResets; }

private:
    bool m_peakResets = false;
};

} // namespace bench

} // namespace zedo
