#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace zedo {

class CatalogueChange;
class CatalogueStore;

// A file being saved together with the user's comment: the list file (for a list)
// and its catalogue entry. The fields are set by whoever saves, before the comment
// is asked for.
class CommentedEntry {
public:
    QString EntryName;    // file name without folder and extension
    QString EntryPath;    // folder of the file, no trailing "/"
    QString EntryExt;     // extension without the dot
    QString EntryFile;    // full path
    QString EntryType;    // CatalogueEntry::ListType or ReportType
    QString UnselectText; // the sets of a list in their text form
    QString SelectText;
    qint32 EntryCodeCount = 0;
    qint32 EntryMarkedCount = 0;
    // Told of a refused catalogue change as soon as it is refused, before the list
    // file is put back; the window tells the user.
    std::function<void(const CatalogueChange&)> refused;

    // EntryFile and the three parts of its name.
    void setFile(const QString& fullName);

    enum class Outcome {
        NotWritten,   // comment refused, file not written or put back; the catalogue untouched
        Saved,        // file written (a list) and entry registered
        NotRegistered // a report's entry: the catalogue change was refused (see `refused`)
    };
    // Writes the list file (a list only) and registers the entry under the
    // classifier's table name, both stamped with `moment`. The file keeps the
    // comment as typed, the catalogue without its outer blanks. A write-protected
    // list file is replaced only when the user agrees; when the catalogue cannot
    // be changed, the list file is put back as it was, so that file and entry
    // still agree. Every failure but the catalogue's is told to the user here; the
    // catalogue's goes to `refused`.
    Outcome AppendReestr(const QString& comment, const QString& table, CatalogueStore& catalogue,
                         const QDateTime& moment) const;

private:
    bool mayReplaceFile() const;
    void putBackFile(const std::optional<QByteArray>& old) const;
    bool writeListFile(const QString& comment, const QString& table, const QDateTime& moment) const;
};

} // namespace zedo
