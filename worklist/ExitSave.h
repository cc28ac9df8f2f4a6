#pragma once

#include "core/Configuration.h"

#include <QString>
#include <vector>

namespace zedo {

class SafeFileWriter;
class WorkingList;

// What a run leaves for the next when the user saves at exit: the working list in
// Exit.db and the classifier with the list's two code sets in Doda.ini. The two are
// one save: both files are replaced, or neither, so that the next start never pairs
// a new list with old sets or an old list with new ones.
//
// The two files lie in different folders, so no single rename replaces both. Each
// save writes a new generation number into both; Exit.db is put in place first, its
// folder synced, then Doda.ini. Until Doda.ini is in place the old Exit.db stays as
// Exit.db.bak: a save cut short between the two renames leaves a new Exit.db beside
// the old Doda.ini, and ExitRestore then takes the backup, whose generation is that
// of Doda.ini.
//
// A mirror is a second pair that gets a copy of the same save once the first is in
// place: the plain pair that names the classifier saved last. Both carry one
// generation, higher than either held.
class ExitSave {
public:
    // The pair of config's Doda.ini and exitPath (the list's own Exit.db when empty).
    ExitSave(WorkingList& list, const Configuration& config, QString table, QString exitPath = {});

    void addMirror(const Configuration& config, QString exitPath);

    // Collects the marked codes and writes both files. False with the message in
    // error(); Exit.db and Doda.ini are then as they were. A mirror that cannot be
    // written stays as it was; its cause is in mirrorError() and the log.
    bool save();
    const QString& error() const { return m_error; }
    const QString& mirrorError() const { return m_mirrorError; }

private:
    struct Pair {
        Configuration config;
        QString exitPath;
    };

    // One more than any generation the files there now hold.
    qint64 nextGeneration(const Pair& pair) const;
    // Writes Doda.ini's new content beside it and puts the staged snapshot and it in place.
    bool writePair(const Pair& pair, const QString& staged, qint64 generation);
    bool putInPlace(const QString& staged, const QString& exitPath, SafeFileWriter& ini);
    // The old Exit.db kept as the backup until Doda.ini is in place.
    bool keepBackup(const QString& exitPath, const QString& backup);
    void saveMirror(const Pair& mirror, qint64 generation);
    // The snapshot of the first pair at the mirror's staged path.
    static bool stageCopy(const QString& from, const QString& staged, QString& error);

    WorkingList& m_list;
    std::vector<Pair> m_pairs; // the list's own first, then the mirrors
    QString m_table;
    QString m_error;
    QString m_mirrorError;
};

} // namespace zedo
