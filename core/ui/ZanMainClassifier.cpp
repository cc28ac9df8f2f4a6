// Which classifier the run holds, and the switch to another one.
#include "core/ui/ZanMain.h"

#include "core/ErrorLog.h"
#include "core/ui/ClassifierChooser.h"
#include "platform/ConfigFolder.h"
#include "platform/Platform.h"
#include "worklist/ClassifierLock.h"

#include <QDir>

namespace zedo {

bool TZanForm::lockClassifier() {
    const int index = ClassifierIndexOf(m_session.ClassifierTable);
    // Without a classifier or a work folder nothing of this run is saved.
    if (index < 0 || m_session.WorkFolder.isEmpty())
        return true;
    m_lock = std::make_unique<ClassifierLock>(
        classifierLockPath(m_session.WorkFolder, m_session.ClassifierTable));
    switch (m_lock->lock()) {
    case ClassifierLock::Result::Locked:
        return true;
    case ClassifierLock::Result::Held:
        platform().message(QStringLiteral("Классификатор %1 уже открыт в другом окне программы.")
                               .arg(classifierInfo(index).MenuName));
        return false;
    case ClassifierLock::Result::Unusable:
        break;
    }
    ErrorLog::append(QStringLiteral("Не удалось создать файл %1: второй запуск программы с этим "
                                    "классификатором не будет замечен.")
                         .arg(QDir::toNativeSeparators(m_lock->path())));
    return true;
}

// One classifier per run: the chosen one opens in a new run of the program, after the
// exit question about the current list, as closing asks it.
void TZanForm::MClassifierClick() {
    const QString table =
        ClassifierChooser::choose(m_session.ClassifierInstalled, m_session.ClassifierTable, this);
    if (table.isEmpty() || table == m_session.ClassifierTable || !FormClose())
        return;
    if (!platform().startProgram({table})) {
        platform().error(QStringLiteral("Не удалось запустить программу с классификатором %1.")
                             .arg(classifierInfo(ClassifierIndexOf(table)).MenuName));
        return;
    }
    closeOtherWindows();
    close();
}

} // namespace zedo
