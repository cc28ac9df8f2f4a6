#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace zedo {

// A run holds its classifier for as long as it lives, so that a second copy of the
// program on the same classifier does not work on (and save over) the same list.
// Copies on different classifiers hold different locks and run side by side.
class ClassifierLock {
public:
    enum class Result {
        Locked,   // this run holds the classifier
        Held,     // another running copy holds it
        Unusable, // the lock file cannot be made; the run goes on without it
    };

    explicit ClassifierLock(QString path);
    ~ClassifierLock(); // releases the lock
    ClassifierLock(const ClassifierLock&) = delete;
    ClassifierLock& operator=(const ClassifierLock&) = delete;

    Result lock();
    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_file;
};

} // namespace zedo
