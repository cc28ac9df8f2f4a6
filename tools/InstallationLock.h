#pragma once

#include <QString>

namespace zedo {

// One command at a time changes the files of an installation: the lock is taken on
// the configuration folder itself, so a killed command leaves no lock behind. Within
// one process the holders of a folder's lock share it.
class InstallationLock {
public:
    enum class Wait { UntilFree, No };

    // Locks the folder; with Wait::No, held() is false when someone else holds it
    // (this process included).
    InstallationLock(const QString& folder, Wait wait);
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    bool held() const { return m_held; }

private:
    QString m_folder;
    bool m_held = false;
};

} // namespace zedo
