#pragma once

#include <QString>

namespace zedo {

class SettingsStore;
class WorkingList;

// The exit save when several classifiers are installed. Each classifier keeps its own
// saved pair (classifierStatePath, classifierExitPath); the plain Doda.ini and Exit.db
// hold a copy of the pair of the classifier saved last, so that they keep naming the
// last classifier and an installation that has only them starts as before.
//
// Before the plain pair takes this classifier's list, the list of another classifier
// found there and not yet (or only in an older save) in that classifier's own pair is
// moved there: two copies of the program on different classifiers never lose each
// other's list. Every save takes one lock (exitSaveLockPath) while it writes.
class ClassifierExitSave {
public:
    ClassifierExitSave(WorkingList& list, const SettingsStore& store, QString iniFilePath,
                       QString workFolder, QString table);

    // False with the message in error(); this classifier's own pair is then as it was.
    bool save();
    const QString& error() const { return m_error; }

private:
    // True when the plain pair may take this save: it holds this classifier's list,
    // none, or another classifier's that its own pair now holds too.
    bool plainPairFree();
    // Copies the plain pair, which names `other`, to that classifier's own pair.
    bool moveAside(const QString& other, qint64 generation, QString& problem);
    // The plain snapshot that belongs to the plain Doda.ini's generation; empty for none.
    QString plainSnapshot(qint64 generation) const;

    WorkingList& m_list;
    const SettingsStore& m_store;
    QString m_iniFilePath;
    QString m_workFolder;
    QString m_table;
    QString m_error;
};

} // namespace zedo
