#include "worklist/Snapshot.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace zedo {

namespace {

// Version 1 held one table row per list row, a column per value; version 2 packs
// the rows into chunks (see Chunk), which writes and reads several times faster.
// Version 1 files are still read, so that the list left by an earlier run is kept.
constexpr int RowsPerColumnVersion = 1;
constexpr int FormatVersion = 2;
const QString VersionTable = QStringLiteral("zedo_snapshot");
// Also named to the blob interface, which takes the name as UTF-8.
constexpr char RowsTableName[] = "zedo_rows";
const QString RowsTable = QString::fromLatin1(RowsTableName);
const QString ColumnsTable = QStringLiteral("zedo_columns");
// Added beside the version rather than in a new format version: earlier builds
// read such a file as before.
const QString GenerationTable = QStringLiteral("zedo_generation");
// A chunk closes at the first row that takes it past this size: large enough that
// SQLite's work per chunk vanishes, small enough that a chunk is a modest buffer.
constexpr qsizetype ChunkBytes = 4 << 20;
// A chunk is read and written a few pages at a time, each piece handled while
// still in the processor's cache.
constexpr int ReadPieceBytes = 256 << 10;
constexpr std::size_t WritePieceBytes = 256 << 10;
constexpr quint32 NullTag = 0xFFFFFFFFu;
// Rows of a version 1 file handed on at a time when read a part at a time.
constexpr int ChunkRowsOfVersion1 = 4096;

// A chunk is the values of its rows in order, each a little-endian 32-bit length
// (NullTag for NULL) followed by its UTF-8 bytes.
void appendCell(QByteArray& chunk, const char* p, int len, bool isNull) {
    const quint32 tag = isNull ? NullTag : quint32(len);
    const char bytes[4] = {char(tag & 0xFF), char((tag >> 8) & 0xFF), char((tag >> 16) & 0xFF),
                           char((tag >> 24) & 0xFF)};
    chunk.append(bytes, 4);
    if (!isNull && len > 0)
        chunk.append(p, len);
}

QString quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

DbError notSnapshot() {
    return DbError(QStringLiteral("файл не является снимком рабочего списка"));
}

QString sqliteError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Writes chunks as numbered rows of the rows table. Each is written straight into
// its place through the blob interface, without SQLite assembling a record of it
// first.
class ChunkWriter {
public:
    ChunkWriter(const Connection& db, const QString& path)
        : m_db(db.handle()),
          m_insert(db, QStringLiteral("INSERT INTO %1 VALUES (?, zeroblob(?))").arg(RowsTable)),
          m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~ChunkWriter() {
        sqlite3_blob_close(m_blob);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Starts a chunk of this size; the previous one is complete.
    void begin(std::size_t size) {
        if (m_next > 0)
            startWriteback();
        const qint64 number = m_next++;
        m_insert.bindInt(number);
        m_insert.bindInt(qint64(size));
        m_insert.execute();
        m_insert.reset();
        const int rc =
            m_blob ? sqlite3_blob_reopen(m_blob, number)
                   : sqlite3_blob_open(m_db, "main", RowsTableName, "rows", number, 1, &m_blob);
        if (rc != SQLITE_OK)
            throw DbError(sqliteError(m_db));
        m_offset = 0;
    }
    // The next bytes of the chunk.
    void write(const char* bytes, std::size_t size) {
        if (size > 0 && sqlite3_blob_write(m_blob, bytes, int(size), int(m_offset)) != SQLITE_OK)
            throw DbError(sqliteError(m_db));
        m_offset += size;
    }

private:
    // What SQLite has written of the file so far starts for the disk now, while the
    // next chunks are packed, rather than all of it at the sync at the end. Only a
    // hint: the sync is what makes the file durable.
    void startWriteback() const {
#ifdef SYNC_FILE_RANGE_WRITE
        if (m_fd >= 0)
            ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }

    sqlite3* m_db;
    Statement m_insert;
    sqlite3_blob* m_blob = nullptr;
    qint64 m_next = 0;
    std::size_t m_offset = 0; // in the chunk being written
    int m_fd;                 // the file, for the writeback only
};

void writeChunks(const Connection& db, const QString& path, const ResultSet& rows);

void writeFile(const ResultSet& rows, const QString& path, qint64 generation) {
    Connection db;
    db.open(path, Connection::Mode::Create);
    // Large pages: the chunks are long values, and fewer pages mean less overhead.
    db.exec(QStringLiteral("PRAGMA page_size = 65536"));
    // Neither a journal nor syncs while writing: a write that fails spoils only this
    // temporary file, which is then deleted. The finished file is synced once by
    // syncFile before the rename puts it in place.
    db.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    db.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    // Room for a whole chunk, so that its pages are filled in memory and written once.
    db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(4 * ChunkBytes / 1024));
    db.exec(QStringLiteral("BEGIN"));

    db.exec(QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL)").arg(VersionTable));
    db.exec(QStringLiteral("INSERT INTO %1 (version) VALUES (%2)")
                .arg(VersionTable)
                .arg(FormatVersion));
    if (generation != 0) {
        db.exec(
            QStringLiteral("CREATE TABLE %1 (generation INTEGER NOT NULL)").arg(GenerationTable));
        Statement insert(db, QStringLiteral("INSERT INTO %1 VALUES (?)").arg(GenerationTable));
        insert.bindInt(generation);
        insert.execute();
    }

    // Columns are found by name ignoring case, so two that differ only in case are
    // refused rather than written ambiguous.
    db.exec(QStringLiteral("CREATE TABLE %1 (position INTEGER PRIMARY KEY, "
                           "name TEXT NOT NULL UNIQUE COLLATE NOCASE)")
                .arg(ColumnsTable));
    {
        Statement column(db, QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(ColumnsTable));
        for (int c = 0; c < rows.columnCount(); ++c) {
            column.bindInt(c);
            column.bindText(rows.columns()[c]);
            column.execute();
            column.reset();
        }
    }
    db.exec(QStringLiteral("CREATE TABLE %1 (chunk INTEGER PRIMARY KEY, rows BLOB NOT NULL)")
                .arg(RowsTable));
    writeChunks(db, path, rows);
    db.exec(QStringLiteral("COMMIT"));
}

// The packed size of a row.
std::size_t rowBytes(const RowStore& store, int row, int columnCount) {
    std::size_t bytes = 0;
    for (int c = 0; c < columnCount; ++c) {
        int len = 0;
        store.data(row, c, &len);
        bytes += 4 + (store.isNull(row, c) ? 0 : std::size_t(len));
    }
    return bytes;
}

// Packs a row at `out`, returns the end of it.
char* packRow(const RowStore& store, int row, int columnCount, char* out) {
    for (int c = 0; c < columnCount; ++c) {
        int len = 0;
        const char* p = store.data(row, c, &len);
        const bool isNull = store.isNull(row, c);
        const quint32 tag = isNull ? NullTag : quint32(len);
        out[0] = char(tag & 0xFF);
        out[1] = char((tag >> 8) & 0xFF);
        out[2] = char((tag >> 16) & 0xFF);
        out[3] = char((tag >> 24) & 0xFF);
        out += 4;
        if (!isNull && len > 0) {
            std::memcpy(out, p, std::size_t(len));
            out += len;
        }
    }
    return out;
}

// The rows in chunks of whole rows, packed straight from the store they are held in.
// A chunk's size comes from the lengths alone; its bytes are then packed a piece at
// a time, each written while still in the processor's cache.
void writeChunks(const Connection& db, const QString& path, const ResultSet& rows) {
    ChunkWriter writer(db, path);
    const RowStore& store = *rows.store();
    const int columnCount = rows.columnCount();
    std::vector<char> piece(WritePieceBytes);
    for (int first = 0; first < rows.rowCount();) {
        std::size_t size = 0;
        int end = first;
        while (end < rows.rowCount() && size < std::size_t(ChunkBytes))
            size += rowBytes(store, int(rows.storeRow(end++)), columnCount);
        writer.begin(size);
        std::size_t used = 0;
        for (int r = first; r < end; ++r) {
            const int row = int(rows.storeRow(r));
            const std::size_t bytes = rowBytes(store, row, columnCount);
            if (used + bytes > piece.size()) {
                writer.write(piece.data(), used);
                used = 0;
                // A row larger than a piece (a value of megabytes) grows it.
                if (bytes > piece.size())
                    piece.resize(bytes);
            }
            used =
                std::size_t(packRow(store, row, columnCount, piece.data() + used) - piece.data());
        }
        writer.write(piece.data(), used);
        first = end;
    }
}

// Makes the finished temporary file durable before it replaces the old one, so that
// after a crash the path holds either the old snapshot or the whole new one.
void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbError(systemError(errno));
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        throw DbError(systemError(err));
    }
    ::close(fd);
}

// Makes the rename itself durable. The new snapshot is already complete whatever
// happens here, so a folder that cannot be synced is not an error.
void syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Hands the rows of a chunk on as its bytes arrive, their values pointing into it:
// each piece is parsed while it is still in the processor's cache.
class ChunkParser {
public:
    ChunkParser(const char* begin, std::vector<RowStore::Value>& row, Snapshot::Sink& sink)
        : m_p(begin), m_row(row), m_sink(sink) {}

    // Every value that lies wholly before `end`.
    void parse(const char* end) {
        while (end - m_p >= 4) {
            const auto* u = reinterpret_cast<const unsigned char*>(m_p);
            const quint32 tag =
                quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
            const char* value = m_p + 4;
            if (tag == NullTag) {
                m_row[m_column] = {nullptr, 0, true};
            } else {
                if (tag > quint32(end - value))
                    return;
                m_row[m_column] = {value, int(tag), false};
                value += tag;
            }
            m_p = value;
            if (++m_column == m_row.size()) {
                m_sink.row(m_row.data());
                m_column = 0;
                ++m_rows;
            }
        }
    }
    // The chunk is whole: one cut short or longer than its values is not a snapshot
    // this program wrote. Returns its rows.
    qint64 finish(const char* end) {
        parse(end);
        if (m_p != end || m_column != 0)
            throw notSnapshot();
        return m_rows;
    }

private:
    const char* m_p;
    std::vector<RowStore::Value>& m_row;
    Snapshot::Sink& m_sink;
    std::size_t m_column = 0;
    qint64 m_rows = 0;
};

// The rows read into sets of their own: all into one, or a chunk at a time to a
// consumer, so that rows taken over one by one are never all held twice.
class ResultSink final : public Snapshot::Sink {
public:
    explicit ResultSink(const Snapshot::Part* consumer) : m_consumer(consumer) {}
    void columns(const QStringList& names) override { m_columns = names; }
    char* memoryFor(std::size_t bytes) override {
        if (m_buffer.size() < bytes)
            m_buffer.resize(bytes);
        return m_buffer.data();
    }
    void row(const RowStore::Value* values) override {
        if (!m_rows)
            m_rows = std::make_shared<ResultSet>(m_columns);
        for (int c = 0; c < m_columns.size(); ++c)
            m_rows->appendValue(values[c].data, values[c].length, values[c].null);
        m_rows->endRow();
    }
    void endChunk() override {
        if (m_consumer && m_rows) {
            (*m_consumer)(*m_rows);
            m_rows.reset();
        }
    }
    std::shared_ptr<const ResultSet> result() const {
        return m_rows ? m_rows : std::make_shared<ResultSet>(m_columns);
    }

private:
    const Snapshot::Part* m_consumer;
    QStringList m_columns;
    std::vector<char> m_buffer; // one chunk's bytes, used again for the next
    std::shared_ptr<ResultSet> m_rows;
};

bool sameColumns(const QStringList& found, const QStringList& expected) {
    if (found.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found[i].compare(expected[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

void takeColumns(const QStringList& columns, const QStringList& expected, Snapshot::Sink& sink) {
    if (!expected.isEmpty() && !sameColumns(columns, expected))
        throw DbError(
            QStringLiteral("столбцы снимка (%1) не совпадают со столбцами "
                           "классификатора (%2)")
                .arg(columns.join(QStringLiteral(", ")), expected.join(QStringLiteral(", "))));
    sink.columns(columns);
}

// Closes the blob handle however the reading ends.
struct BlobHandle {
    sqlite3_blob* blob = nullptr;
    BlobHandle() = default;
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;
    ~BlobHandle() { sqlite3_blob_close(blob); }
};

void readChunks(Connection& db, const QStringList& expected, Snapshot::Sink& sink) {
    if (!db.tableExists(ColumnsTable))
        throw notSnapshot();
    QStringList columns;
    {
        Statement names(db,
                        QStringLiteral("SELECT name FROM %1 ORDER BY position").arg(ColumnsTable));
        while (names.step())
            columns << names.text(0);
    }
    if (columns.isEmpty())
        throw notSnapshot();
    takeColumns(columns, expected, sink);
    std::vector<qint64> chunks;
    {
        Statement numbers(db, QStringLiteral("SELECT chunk FROM %1 ORDER BY chunk").arg(RowsTable));
        while (numbers.step())
            chunks.push_back(numbers.integer(0));
    }
    // Each chunk is read through the blob interface straight into the sink's memory;
    // reading the column would have SQLite assemble every chunk in memory of its own.
    sqlite3* handle = db.handle();
    BlobHandle blob;
    std::vector<RowStore::Value> row(std::size_t(columns.size()));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const int rc = blob.blob ? sqlite3_blob_reopen(blob.blob, chunks[i])
                                 : sqlite3_blob_open(handle, "main", RowsTableName, "rows",
                                                     chunks[i], 0, &blob.blob);
        if (rc != SQLITE_OK)
            throw DbError(sqliteError(handle));
        const int size = sqlite3_blob_bytes(blob.blob);
        char* memory = sink.memoryFor(std::size_t(size));
        ChunkParser parser(memory, row, sink);
        for (int read = 0; read < size;) {
            const int piece = std::min(size - read, ReadPieceBytes);
            if (sqlite3_blob_read(blob.blob, memory + read, piece, read) != SQLITE_OK)
                throw DbError(sqliteError(handle));
            read += piece;
            parser.parse(memory + read);
        }
        const qint64 rows = parser.finish(memory + size);
        sink.endChunk();
        // Chunks are of one size but for the last.
        if (i == 0)
            sink.expect(rows * qint64(chunks.size()));
    }
}

// Opens the snapshot for reading. SQLite's own words for a missing file or a folder
// are "unable to open database file".
void openSnapshot(Connection& db, const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        throw DbError(QStringLiteral("файл не найден"));
    if (file.isDir())
        throw DbError(QStringLiteral("на месте файла папка"));
    db.open(path, Connection::Mode::ReadOnly);
    if (!db.tableExists(VersionTable) || !db.tableExists(RowsTable))
        throw notSnapshot();
}

// A file of the first layout: its rows are packed into chunks as they are read, so
// that they reach the sink as those of a later file do.
void readRowsPerColumn(Connection& db, const QStringList& expected, Snapshot::Sink& sink) {
    QString orderColumn;
    QStringList columns;
    {
        Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(RowsTable));
        while (info.step()) {
            const QString column = info.text(1);
            if (info.integer(5) == 1)
                orderColumn = column;
            else
                columns << column;
        }
    }
    if (orderColumn.isEmpty())
        throw notSnapshot();
    takeColumns(columns, expected, sink);

    QStringList selected{quoted(orderColumn)};
    for (const QString& column : columns)
        selected << quoted(column);
    Statement select(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                             .arg(selected.join(u','), RowsTable, quoted(orderColumn)));
    const int columnCount = int(columns.size());
    std::vector<RowStore::Value> row(static_cast<std::size_t>(columnCount));
    QByteArray chunk;
    const auto handOn = [&] {
        char* memory = sink.memoryFor(std::size_t(chunk.size()));
        std::memcpy(memory, chunk.constData(), std::size_t(chunk.size()));
        ChunkParser(memory, row, sink).finish(memory + chunk.size());
        sink.endChunk();
        chunk.resize(0);
    };
    for (int rows = 1; select.step(); ++rows) {
        for (int c = 1; c <= columnCount; ++c) {
            int len = 0;
            const bool isNull = select.isNull(c);
            const char* p = isNull ? nullptr : select.data(c, &len);
            appendCell(chunk, p, len, isNull);
        }
        if (rows % ChunkRowsOfVersion1 == 0)
            handOn();
    }
    if (!chunk.isEmpty())
        handOn();
}

void readFile(const QString& path, const QStringList& expected, Snapshot::Sink& sink) {
    Connection db;
    openSnapshot(db, path);
    Statement version(db, QStringLiteral("SELECT version FROM %1").arg(VersionTable));
    if (!version.step())
        throw notSnapshot();
    const qint64 found = version.integer(0);
    version.reset();
    if (found == FormatVersion) {
        // Read through SQLite's cache, not a mapping of the file: each page passes
        // through the same few buffers on its way into the sink's memory, while a
        // mapping would count the whole file in the program's memory as it is read,
        // for no time saved that shows.
        readChunks(db, expected, sink);
    } else if (found == RowsPerColumnVersion) {
        readRowsPerColumn(db, expected, sink);
    } else {
        throw DbError(QStringLiteral("неизвестная версия снимка: %1").arg(found));
    }
}

DbError unreadable(const QString& path, const DbError& e) {
    return DbError(QStringLiteral("Не удалось прочитать снимок рабочего списка из файла %1: %2")
                       .arg(QDir::toNativeSeparators(path), e.message()),
                   e.code());
}

} // namespace

void Snapshot::save(const ResultSet& rows, const QString& path, qint64 generation) {
    const QString temporary = path + QStringLiteral(".tmp");
    try {
        // Left by a crash in the middle of an earlier save; its tables would clash.
        QFile::remove(temporary);
        writeFile(rows, temporary, generation);
        syncFile(temporary);
        if (std::rename(QFile::encodeName(temporary).constData(),
                        QFile::encodeName(path).constData()) != 0)
            throw DbError(systemError(errno));
        syncFolderOf(path);
    } catch (const DbError& e) {
        QFile::remove(temporary);
        throw DbError(QStringLiteral("Не удалось сохранить снимок рабочего списка в файл %1: %2")
                          .arg(QDir::toNativeSeparators(path), e.message()),
                      e.code());
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

qint64 Snapshot::generation(const QString& path) {
    try {
        Connection db;
        openSnapshot(db, path);
        if (!db.tableExists(GenerationTable))
            return 0;
        Statement select(db, QStringLiteral("SELECT generation FROM %1").arg(GenerationTable));
        if (!select.step())
            throw notSnapshot();
        return select.integer(0);
    } catch (const DbError& e) {
        throw unreadable(path, e);
    }
}

std::shared_ptr<const ResultSet> Snapshot::load(const QString& path) {
    return load(path, {});
}

std::shared_ptr<const ResultSet> Snapshot::load(const QString& path,
                                                const QStringList& expectedColumns) {
    ResultSink sink(nullptr);
    load(path, expectedColumns, sink);
    return sink.result();
}

void Snapshot::load(const QString& path, const QStringList& expectedColumns, const Part& part) {
    ResultSink sink(&part);
    load(path, expectedColumns, sink);
}

void Snapshot::load(const QString& path, const QStringList& expectedColumns, Sink& sink) {
    try {
        readFile(path, expectedColumns, sink);
    } catch (const DbError& e) {
        throw unreadable(path, e);
    }
}

} // namespace zedo
