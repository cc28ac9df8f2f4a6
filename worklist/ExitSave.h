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
class ExitSave {
public:
    ExitSave(WorkingList& list, const Configuration& config, QString table);

    // Collects the marked codes and writes both files. False with the message in
    // error(); Exit.db and Doda.ini are then as they were.
    bool save();
    const QString& error() const { return m_error; }

private:
    bool putInPlace(const QString& staged, const QString& exitPath, SafeFileWriter& ini);

    WorkingList& m_list;
    const Configuration& m_config;
    QString m_table;
    QString m_error;
};

} // namespace zedo
