#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace zedo::bench {

// What a bare step gives back: its time, and what it found for the line's note.
struct BareResult {
    double ms = 0;     // the timed run, after one untimed run
    double cpuMs = 0;  // of the timed run
    double peakMb = 0; // of the child, its untimed run included
    double rssMb = 0;  // of the child after the timed run
    qint64 count = 0;  // rows or codes found
    double dataMb = 0; // scanNames: the folded names scanned
    QString note;      // one line of what a step found, for the line's note
};

// Runs zedo-bench as a child with the hidden option, the request on its stdin (it
// can be megabytes), and returns what it wrote back. No shell. Throws Failure,
// naming `step`, when the child fails.
BareResult runChild(const QString& option, const QString& step, const QByteArray& request);
// The child's answer: the result on stdout, or the failure on stderr and exit code 1.
int answer(const std::function<BareResult()>& serve);
// The child's own numbers after its step.
void takeMemory(BareResult& result);

// The bare engine's steps, each run in a child zedo-bench: the engine's page cache
// and buffers then never count in the program's own memory, so every line's peak
// is the program's. The child runs a step once untimed, so that it reads warm pages
// as the program does, then times it.
class BareChild {
public:
    BareChild(QString database, QByteArray password);

    // The list statement of a level step: the children of `parent` or the marked codes.
    BareResult levelStep(const QString& parent, const QStringList& marked) const;
    // The list statement of a rebuild from these codes.
    BareResult rebuild(const QStringList& codes) const;
    // Stock LIKE '%text%' on the codes, on the names.
    BareResult likeCodes(const QString& text) const;
    BareResult likeNames(const QString& text) const;
    // The context search's statement with stock LIKE.
    BareResult contextSearch(const QString& text) const;
    // A scan of every name case-folded into one buffer (loaded untimed).
    BareResult scanNames(const QString& text) const;
    // What diff reads, without keeping or comparing anything: the table's codes,
    // names and parents, and the edition's file read and checked as import reads it.
    BareResult readSides(const QString& edition) const;

    // The hidden option that makes zedo-bench the child.
    static QString option();
    // The child's side: reads the request on stdin, writes the result on stdout.
    // Returns the exit code.
    static int serve();

private:
    BareResult run(const QString& step, const QString& text, const QStringList& codes = {}) const;

    QString m_database;
    QByteArray m_password;
};

} // namespace zedo::bench
