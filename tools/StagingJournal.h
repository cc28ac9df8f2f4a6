#pragma once

#include <QString>
#include <vector>

namespace zedo {

// A file put in place by StagedFiles: its new content waits in staged, and once
// placed, the file it replaced waits in backup until the change is final.
struct StagedFile {
    QString target;
    QString staged;
    QString backup;       // where the replaced file is kept; its name is chosen in advance
    bool existed = false; // the target was there when placing began
    bool placed = false;
};

// What a change of installation files has done so far, written beside the settings
// file whose saving makes the change final. A command killed half way leaves it
// behind, and the next command finishes the change (the settings were saved) or
// undoes it (they were not) and removes every staged and set-aside file.
class StagingJournal {
public:
    enum class Phase { Staging, Placing };

    // commitPoint: the settings file; the journal is that path with ".journal".
    explicit StagingJournal(QString commitPoint);

    // Records the phase, the files and the settings file as it is now.
    bool write(Phase phase, const std::vector<StagedFile>& files);
    void remove();
    const QString& error() const { return m_error; }

    // Undoes what was placed: staged files removed, set-aside files back. In the
    // placing phase a staged file that is gone was placed.
    static void rollBack(Phase phase, std::vector<StagedFile>& files);
    // Makes the placed files final: the set-aside and any staged files removed.
    static void complete(const std::vector<StagedFile>& files);

    // Finishes or undoes a change that an earlier command left unfinished; a line
    // for the user saying which, or nothing when there was none.
    static QString recover(const QString& commitPoint);

private:
    QString m_commitPoint;
    QString m_path;
    QString m_error;
};

} // namespace zedo
