#pragma once

#include <QString>

// A 64 KiB tmpfs mounted on a folder for the lifetime of the object: a real file
// system that a test can run full. Mounting needs root; mounted() says whether it
// worked, and a test that needs it is skipped otherwise.
class FullFileSystem {
public:
    explicit FullFileSystem(QString folder);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    // Takes every free block, so that the next write fails with "No space left on
    // device". False when the file system did not run full.
    bool fill() const;

private:
    QString m_folder;
    bool m_mounted = false;
};
