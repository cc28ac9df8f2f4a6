#pragma once

#include "catalogue/CatalogueEntry.h"

#include <QString>

namespace zedo {

class CatalogueStore;

// Copies or moves the file of a catalogue entry into another folder and keeps the
// catalogue in step. A copy is complete or absent: it is written under a
// temporary name, compared with the source byte for byte, and only then given its
// name; a move deletes the source only after such a copy and after the catalogue
// has taken the new folder. Works across file systems.
class FileTransfer {
public:
    explicit FileTransfer(CatalogueStore& catalogue);

    // The file of `entry` into `folder`, replacing a file of that name there. The
    // copy gets an entry of its own unless the folder has one already. False with
    // the reason in error() when the file could not be copied: the catalogue is
    // then untouched. A refused catalogue change is told and the copy stays.
    bool copyEntry(const CatalogueEntry& entry, const QString& folder);
    // The same, then the entry takes the new folder and the source goes.
    bool moveEntry(const CatalogueEntry& entry, const QString& folder);

    const QString& error() const { return m_error; }

    // The file name the entry's file gets in `folder`.
    static QString destination(const CatalogueEntry& entry, const QString& folder);
    // Copies `source` over `target` through a temporary file, verified by size and
    // content. False with the reason in `error`; the target is then as it was.
    static bool copyVerified(const QString& source, const QString& target, QString* error);

private:
    bool copyFile(const CatalogueEntry& entry, const QString& folder);

    CatalogueStore& m_catalogue;
    QString m_error;
};

} // namespace zedo
