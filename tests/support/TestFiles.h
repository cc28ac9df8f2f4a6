#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The whole content of a file, or "(missing)" when it cannot be read, so that a
// missing file never passes for an empty or an unchanged one.
QByteArray readFile(const QString& path);

// Flips one byte in the middle of each page (1-based) of a classifier database:
// the page's checksum no longer matches, so the page cannot be read at all.
// False when the file could not be changed.
bool damageDatabasePages(const QString& path, const QList<int>& pages);
