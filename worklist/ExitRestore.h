#pragma once

#include <QString>

namespace zedo {

class WorkingList;

// At start-up: the list saved at the last exit comes back. Exit.db is taken only
// together with the Doda.ini it was saved with (the same generation, see ExitSave);
// when a save was cut short between its two renames the old Exit.db, kept as
// Exit.db.bak, is the one that belongs to Doda.ini and is put back in place.
//
// A snapshot that cannot be read, or none that belongs to Doda.ini, does not give
// the top level: Doda.ini's sets name every code of the list, so the list is rebuilt
// from them and the user is told. Only when even that fails does the top level show,
// and then the saved files must not be replaced at exit (Kept).
class ExitRestore {
public:
    enum class Result {
        TopLevel, // nothing was saved for this Doda.ini: the top level, as at a first start
        Restored, // the saved list with its marks
        Rebuilt,  // the list of Doda.ini's sets with their marks; message() says why,
                  // unless it was only for codes the classifier lacks (missingMessage())
        Kept,     // the top level; message() says why the saved list was not brought back
    };

    // The list's sets are those read from Doda.ini (iniFilePath), saved with this
    // generation together with the snapshot at exitPath (the list's own Exit.db in
    // the work folder when empty).
    ExitRestore(WorkingList& list, QString iniFilePath, qint64 generation, QString exitPath = {});

    Result restore();
    // What the user is to be told; empty for TopLevel and Restored.
    const QString& message() const { return m_message; }
    // For Kept: why the saved list stays as it is, as a clause.
    const QString& keptReason() const { return m_keptReason; }
    // Codes of the saved list the classifier lacks (a new edition installed since):
    // what the user is told, and every such code for the message's details. The
    // list comes back without them: the snapshot when it was saved after the
    // classifier's database (its rows are then the classifier's own), else rebuilt
    // from Doda.ini's sets less those codes (Rebuilt); with none of its codes left
    // the top level shows (Kept).
    const QString& missingMessage() const { return m_missingMessage; }
    const QString& missingDetails() const { return m_missingDetails; }

private:
    // The snapshot file saved with Doda.ini, or empty; `problem` says why none is
    // when the files there are damaged or belong to another save.
    QString pairedSnapshot(QString& problem);
    // The backup of a save cut short, put back in place of Exit.db when it can be.
    QString putBackupBack(const QString& exitPath, const QString& backup);
    Result rebuild(const QString& problem);
    // Takes the codes the classifier lacks out of the list's sets, telling the user;
    // false when none is left. Nothing is told when the check cannot be made.
    bool dropMissingCodes();

    WorkingList& m_list;
    QString m_iniFilePath;
    qint64 m_generation;
    QString m_exitPath;
    QString m_message;
    QString m_keptReason;
    QString m_missingMessage;
    QString m_missingDetails;
};

} // namespace zedo
