#include "worklist/ClassifierLock.h"

#include <QLockFile>

namespace zedo {

ClassifierLock::ClassifierLock(QString path)
    : m_path(std::move(path)), m_file(std::make_unique<QLockFile>(m_path)) {
    // Held for the whole run, often for hours: never stale by its age. A lock left by
    // a killed run is stale all the same, as its process is gone.
    m_file->setStaleLockTime(0);
}

ClassifierLock::~ClassifierLock() = default;

ClassifierLock::Result ClassifierLock::lock() {
    if (m_file->tryLock(0))
        return Result::Locked;
    return m_file->error() == QLockFile::LockFailedError ? Result::Held : Result::Unusable;
}

} // namespace zedo
