#pragma once

#include "tools/StagingJournal.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace zedo {

class InstallationLock;

// Files written beside their targets first and then put in place together, so
// that one installation step replaces all of its files or none. Each new file is
// renamed over its target in one step, so no target is ever missing; the replaced
// file is kept under a second name until finish(): should a later step fail (the
// settings cannot be saved), revert() puts it back.
//
// Given the settings file whose saving makes the change final, the files are
// recorded in a journal beside it as they are staged and placed, so that the next
// command finishes or undoes a change that was killed half way.
//
// Whatever is still staged when the object goes away is removed; whatever was put
// in place but not finished is reverted.
class StagedFiles {
public:
    explicit StagedFiles(const QString& commitPoint = {});
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Reserves an empty temporary file in the target's folder and returns its path,
    // for the caller to fill or replace; empty on failure.
    QString stage(const QString& target);
    // Stages a copy of source for target. A source that is the target itself (the
    // same file under any name) stages nothing: the target already holds it.
    bool stageCopy(const QString& source, const QString& target);
    // Puts every staged file in place, each synced to the disk first, keeping the
    // files they replace. On failure everything is as before and false is returned.
    bool commit();
    // The replaced files back, the new and the staged ones gone.
    void revert();
    // After commit(): the replaced files are dropped; the change is final.
    void finish();

    QString error() const { return m_error; }

    // True when both paths name one existing file (same device and inode).
    static bool sameFile(const QString& a, const QString& b);

private:
    bool place(StagedFile& f);
    bool record(StagingJournal::Phase phase);
    void done();

    std::vector<StagedFile> m_files;
    std::optional<StagingJournal> m_journal;
    std::unique_ptr<InstallationLock> m_lock;
    StagingJournal::Phase m_phase = StagingJournal::Phase::Staging;
    QString m_commitPoint;
    QString m_error;
};

} // namespace zedo
