#pragma once

#include <QString>

namespace zedo {

class Configuration;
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
class ExitSave {
public:
    ExitSave(WorkingList& list, const Configuration& config, QString table);

    // Collects the marked codes and writes both files. False with the message in
    // error(); Exit.db and Doda.ini are then as they were.
    bool save();
    const QString& error() const { return m_error; }

private:
    // One more than any generation the files there now hold.
    qint64 nextGeneration(const QString& exitPath) const;
    bool putInPlace(const QString& staged, const QString& exitPath, SafeFileWriter& ini);
    // The old Exit.db kept as the backup until Doda.ini is in place.
    bool keepBackup(const QString& exitPath, const QString& backup);

    WorkingList& m_list;
    const Configuration& m_config;
    QString m_table;
    QString m_error;
};

} // namespace zedo
