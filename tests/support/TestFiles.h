#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The whole content of a file, or "(missing)" when it cannot be read, so that a
// missing file never passes for an empty or an unchanged one.
QByteArray readFile(const QString& path);

// Replaces the file with these bytes; throws when it cannot, so that a test never
// goes on with a fixture it did not make.
void writeFile(const QString& path, const QByteArray& bytes);

// The names of the files of a folder, hidden ones included, sorted: what a test
// compares to prove that no temporary or backup file was left behind.
QStringList filesIn(const QString& folder);

// Flips one byte in the middle of each page (1-based) of a classifier database:
// the page's checksum no longer matches, so the page cannot be read at all.
// False when the file could not be changed.
bool damageDatabasePages(const QString& path, const QList<int>& pages);

// Rewrites a snapshot file with the code (its first column) of every second row
// NULL or empty, keeping its generation. False when the file could not be rewritten.
bool dropSnapshotCodes(const QString& path, bool asNull);

// Makes a folder the current one for the life of the object, so that Error.log
// lands there; the previous one comes back after.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_previous;
};
