#pragma once

#include <QByteArray>
#include <QString>

namespace zedo {

// Replaces a user's file whole or not at all. The new content goes to a temporary
// file in the same folder; every write, the sync and the close are checked (a full
// disk often shows only at the sync or the close), and only a complete, durable
// temporary file is renamed over the old one. Any failure removes the temporary
// file, leaves the old file as it was and gives a message in error().
//
// Two files that belong together are written by finishing both first and
// committing them afterwards (see ExitSave).
class SafeFileWriter {
public:
    enum class Step { Write, Sync, Close, Rename, SyncFolder };

    explicit SafeFileWriter(QString path);
    ~SafeFileWriter(); // an uncommitted temporary file is removed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file.
    bool open();
    // Appends to the temporary file; may be called many times.
    bool write(const QByteArray& bytes);
    // Syncs and closes the temporary file: the new content is on disk, the old file
    // still in place.
    bool finish();
    // Renames the finished temporary file over the file and syncs the folder. After
    // a failed folder sync committed() is true: the new file is in place, but it is
    // not certain to survive a power cut.
    bool commit();
    // Removes the temporary file, when there is one.
    void discard();

    bool committed() const { return m_committed; }
    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }

    // open, write, finish and commit in one.
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
    // Replaces `to` with a copy of `from` the same way.
    static bool copyFile(const QString& from, const QString& to, QString* error = nullptr);

    // Test hook: the nth operation of the step from now on fails as on a full disk.
    static void injectFailure(Step step, int nth = 1);
    static void clearInjectedFailures();

private:
    bool fail(int err, const QString& what);

    QString m_path;
    QByteArray m_temporary; // encoded name of the temporary file; empty when none
    int m_fd = -1;
    bool m_finished = false;
    bool m_committed = false;
    QString m_error;
};

} // namespace zedo
