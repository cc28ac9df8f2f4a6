#pragma once

#include "core/ResultSet.h"

#include <QString>
#include <functional>
#include <memory>

namespace zedo {

// The working list kept in a file: the exit snapshot (Exit.db) of the work folder.
// The file is a plain SQLite database with a table of the format version, one of
// the column names, and one of the rows packed in chunks of a few megabytes (every
// value as text, NULL distinct from empty text, rows in their order); a snapshot
// saved at exit also has a table with the generation of the save, which Doda.ini
// repeats, so that the two are known to belong together.
class Snapshot {
public:
    // Writes the rows to the file, replacing it whole: the old file stays as it was
    // until the new one is complete on disk. Throws DbError naming the file. A
    // generation of 0 writes none.
    static void save(const ResultSet& rows, const QString& path, qint64 generation = 0);

    // The generation the snapshot was saved with; 0 for one saved without (by an
    // earlier version). Throws DbError naming the file, as load does.
    static qint64 generation(const QString& path);

    // Reads the rows back with the same columns in the same order. Throws DbError
    // naming the file when it is missing, is not a snapshot or has an unknown version.
    static std::shared_ptr<const ResultSet> load(const QString& path);
    // The same, and the snapshot must hold exactly these columns in this order
    // (letter case ignored): a file from another classifier or another layout of
    // its table would be read by position and by name as if it were this one.
    static std::shared_ptr<const ResultSet> load(const QString& path,
                                                 const QStringList& expectedColumns);
    // The same a part of the rows at a time (a few megabytes), in order, each handed
    // to `part`: rows taken over one by one are then never all held twice.
    using Part = std::function<void(const ResultSet& rows)>;
    static void load(const QString& path, const QStringList& expectedColumns, const Part& part);

    // Where the rows go when they are to be held without a copy of their own: each
    // chunk of the file is read into memory the sink gives, and its rows are then
    // handed on one by one, their values pointing into that memory.
    class Sink {
    public:
        virtual ~Sink() = default;
        // The columns of the file, before any row.
        virtual void columns(const QStringList& names) { (void)names; }
        // About how many rows are to come, as soon as the file tells (after the first
        // chunk), so that room for them is made once.
        virtual void expect(qint64 rows) { (void)rows; }
        // Memory for the next chunk of this many bytes; it must stay as long as the
        // values of its rows are used.
        virtual char* memoryFor(std::size_t bytes) = 0;
        // One row: a value per column, in the order of the columns.
        virtual void row(const RowStore::Value* values) = 0;
        // Every row of the chunk is handed on.
        virtual void endChunk() {}
    };
    // The same into a sink. A DbError the sink throws is told as the file's fault.
    static void load(const QString& path, const QStringList& expectedColumns, Sink& sink);
};

} // namespace zedo
