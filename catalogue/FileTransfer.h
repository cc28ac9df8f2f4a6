#pragma once

#include "catalogue/CatalogueChange.h"
#include "catalogue/CatalogueEntry.h"

#include <QString>
#include <optional>

namespace zedo {

class CatalogueStore;

// Copies or moves the file of a catalogue entry into another folder and keeps the
// catalogue in step. A copy is complete or absent: it is written under a
// temporary name, compared with the source byte for byte, and only then given its
// name; a move deletes the source only after such a copy and after the catalogue
// has taken the new folder. Works across file systems. Files are told apart by
// what they are (device and inode), not by how their paths are spelt, so a folder
// reached by another path is still the folder the file is in.
class FileTransfer {
public:
    enum class Outcome {
        Done,
        Declined,  // a file of that name is there and the user kept it: nothing changed
        Failed,    // nothing copied, the catalogue untouched; the reason in error()
        SourceKept // moved, but the original could not be removed (error() says so);
                   // it stays registered beside the copy
    };

    explicit FileTransfer(CatalogueStore& catalogue);

    // The file of `entry` into `folder`. A file of that name there is replaced only
    // when the user agrees, asked with both files' descriptions; its entry, if it
    // has one, stays as it was, else the copy gets an entry of its own. A refused
    // catalogue change is kept in catalogueChange() and the copy stays.
    Outcome copyEntry(const CatalogueEntry& entry, const QString& folder);
    // The same, then the entry takes the new folder and the source goes.
    Outcome moveEntry(const CatalogueEntry& entry, const QString& folder);

    const QString& error() const { return m_error; }
    // The catalogue change the last transfer made or had refused (made when it
    // changed nothing), for the window to tell.
    const CatalogueChange& catalogueChange() const { return m_change; }

    // The file name the entry's file gets in `folder`.
    static QString destination(const CatalogueEntry& entry, const QString& folder);
    // Copies `source` over `target` through a temporary file, verified by size and
    // content. False with the reason in `error`; the target is then as it was. The
    // same file under two names (a second mount, a link) is refused.
    static bool copyVerified(const QString& source, const QString& target, QString* error);
    // True when both names lead to one file.
    static bool sameFile(const QString& a, const QString& b);

private:
    // Failed or Declined when the copy cannot or must not go ahead; the entry of a
    // file it is to replace in `replaced`.
    std::optional<Outcome> prepare(const CatalogueEntry& entry, const QString& folder,
                                   std::optional<CatalogueEntry>& replaced);
    bool confirmReplace(const CatalogueEntry& entry, const QString& target,
                        const std::optional<CatalogueEntry>& replaced);
    Outcome keepSource(const CatalogueEntry& entry, const QString& folder, const QString& why);

    CatalogueStore& m_catalogue;
    QString m_error;
    CatalogueChange m_change;
};

} // namespace zedo
