#pragma once

#include <QString>
#include <vector>

namespace zedo {

// Files written beside their targets first and then put in place together, so
// that one installation step replaces all of its files or none. The replaced
// files are kept until finish(): should a later step fail (the settings cannot be
// saved), revert() puts them back.
//
// Whatever is still staged when the object goes away is removed; whatever was put
// in place but not finished is reverted.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Reserves an empty temporary file in the target's folder and returns its path,
    // for the caller to fill or replace; empty on failure.
    QString stage(const QString& target);
    // Stages a copy of source for target. A source that is the target itself (the
    // same file under any name) stages nothing: the target already holds it.
    bool stageCopy(const QString& source, const QString& target);
    // Puts every staged file in place, keeping the files they replace. On failure
    // everything is as before and false is returned.
    bool commit();
    // The replaced files back, the new and the staged ones gone.
    void revert();
    // After commit(): the replaced files are dropped; the change is final.
    void finish();

    QString error() const { return m_error; }

    // True when both paths name one existing file (same device and inode).
    static bool sameFile(const QString& a, const QString& b);

private:
    struct Entry {
        QString target;
        QString staged;
        QString backup; // the replaced file while not finished; empty when there was none
        bool placed = false;
    };
    bool place(Entry& e);

    std::vector<Entry> m_entries;
    QString m_error;
};

} // namespace zedo
