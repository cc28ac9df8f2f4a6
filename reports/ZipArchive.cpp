/*
 * Builds a zip file in one pass. beginEntry writes a local header whose CRC and sizes are still
 * zero. write feeds the data through one raw deflate stream into a pending buffer, which put
 * flushes to the file in chunks. endEntry finishes the stream, seeks back to patch the header,
 * then returns to the end. Each entry's name, CRC, sizes and offset stay in m_entries until finish
 * writes the central directory and end record from them. The order is beginEntry, write as often
 * as needed, endEntry for each entry, then finish once; after the first failure fail records,
 * every later step does nothing.
 */
#include "reports/ZipArchive.h"

#include <algorithm>
#include <zlib.h>

namespace zedo {

namespace {

// Deflated bytes are handed to the file in pieces of this size.
constexpr qsizetype OutputChunk = 256 * 1024;
// Sizes and offsets in the plain zip format are 32 bits wide.
constexpr quint64 Zip32Limit = 0xFFFFFFFFu;

// Version 2.0 is the least a reader needs for deflate, and method 8 is deflate in the zip format.
constexpr quint16 VersionNeeded = 20; // deflate
constexpr quint16 Deflated = 8;
// Every entry is dated 1 January 1980, 00:00, the first date a zip can hold: the
// same workbook gives the same bytes.
constexpr quint16 DosTime = 0;
// DOS date fields: year offset 0 in bits 9 and up, month 1 in bits 5–8, day 1 in bits 0–4; an
// all-zero time is midnight.
constexpr quint16 DosDate = (0 << 9) | (1 << 5) | 1;

// Little-endian, as every zip field is: 0x1234 gives the bytes 0x34, then 0x12.
void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

} // namespace

ZipArchive::ZipArchive(const QString& path, int level)
    : m_file(path), m_stream(std::make_unique<z_stream>()) {
    // Room for a full chunk plus one 64 KiB deflate buffer, since put flushes only after
    // appending.
    m_out.reserve(OutputChunk + 64 * 1024);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("файл не создается (нет доступа к папке?): ") + m_file.errorString());
        return;
    }
    *m_stream = z_stream{};
    // Negative window bits give raw deflate with no zlib header or trailer, which is what a zip
    // entry holds.
    if (deflateInit2(m_stream.get(), level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        fail(QStringLiteral("недостаточно памяти"));
        return;
    }
    // Set only after deflateInit2 succeeds, so the destructor ends the stream only when it was
    // started.
    m_streamReady = true;
}

ZipArchive::~ZipArchive() {
    if (m_streamReady)
        deflateEnd(m_stream.get());
}

// Keeps the first reason only, so a later failure that follows from it does not hide it.
void ZipArchive::fail(const QString& reason) {
    if (m_error.isEmpty())
        m_error = reason;
}

void ZipArchive::failWrite() {
    fail(QStringLiteral("ошибка записи файла (диск переполнен?): ") + m_file.errorString());
}

void ZipArchive::flushOutput() {
    if (!ok() || m_out.isEmpty())
        return;
    if (m_file.write(m_out) != m_out.size())
        failWrite();
    m_written += quint64(m_out.size());
    m_out.clear();
}

void ZipArchive::put(QByteArrayView bytes) {
    m_out.append(bytes);
    // Flushes only once the pending bytes reach OutputChunk, so the file gets few large writes.
    if (m_out.size() >= OutputChunk)
        flushOutput();
}

void ZipArchive::beginEntry(const QByteArray& name) {
    if (!ok())
        return;
    Entry e;
    e.name = name;
    // Bytes still waiting in m_out come before this header in the file, so they count toward its
    // offset.
    e.offset = m_written + quint64(m_out.size());
    // The CRC and the sizes are known only at the end: zeros now, filled in then.
    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, VersionNeeded);
    put16(header, 0); // flags
    put16(header, Deflated);
    put16(header, DosTime);
    put16(header, DosDate);
    put32(header, 0); // CRC-32
    put32(header, 0); // compressed size
    put32(header, 0); // size
    put16(header, quint16(name.size()));
    put16(header, 0); // extra field
    header += name;
    put(header);
    m_entries.push_back(std::move(e));
    m_inEntry = true;
}

// Runs deflate into a stack buffer until it has nothing more to give. With Z_NO_FLUSH that is when
// the buffer was not filled; with Z_FINISH it goes on until Z_STREAM_END. Each piece of output is
// added to the entry's compressed size and passed to put.
void ZipArchive::deflateInput(int flush) {
    z_stream& z = *m_stream;
    char buffer[64 * 1024];
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR) {
            fail(QStringLiteral("ошибка сжатия"));
            return;
        }
        const qsizetype produced = qsizetype(sizeof buffer - z.avail_out);
        m_entries.back().compressed += quint64(produced);
        put(QByteArrayView(buffer, produced));
    } while (ok() && (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END)));
}

void ZipArchive::write(QByteArrayView data) {
    if (!ok() || !m_inEntry || data.isEmpty())
        return;
    Entry& e = m_entries.back();
    // The CRC and size cover the uncompressed data, chained across calls from the zero start of a
    // fresh Entry.
    e.crc =
        quint32(crc32_z(e.crc, reinterpret_cast<const Bytef*>(data.data()), z_size_t(data.size())));
    e.size += quint64(data.size());
    // deflate counts its input in 32 bits.
    constexpr qsizetype Piece = qsizetype(1) << 30;
    for (qsizetype at = 0; ok() && at < data.size(); at += Piece) {
        const QByteArrayView piece = data.sliced(at, std::min(Piece, data.size() - at));
        m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        m_stream->avail_in = uInt(piece.size());
        deflateInput(Z_NO_FLUSH);
    }
}

void ZipArchive::endEntry() {
    if (!ok() || !m_inEntry)
        return;
    m_inEntry = false;
    deflateInput(Z_FINISH);
    // Readies the same stream for the next entry without freeing it.
    deflateReset(m_stream.get());
    const Entry& e = m_entries.back();
    if (e.size >= Zip32Limit || e.compressed >= Zip32Limit || e.offset >= Zip32Limit) {
        fail(QStringLiteral("слишком большой объем данных для файла книги"));
        return;
    }
    // Flushed before seeking, so m_written is the end of the file and every byte of this entry is
    // already in it.
    flushOutput();
    QByteArray sizes;
    put32(sizes, e.crc);
    put32(sizes, quint32(e.compressed));
    put32(sizes, quint32(e.size));
    // The CRC starts 14 bytes into the local header (signature 4, version 2, flags 2, method 2,
    // time 2, date 2). CRC and both sizes, 12 bytes, are written there, then the position returns
    // to the end.
    if (ok() && (!m_file.seek(qint64(e.offset) + 14) || m_file.write(sizes) != sizes.size() ||
                 !m_file.seek(qint64(m_written))))
        failWrite();
}

void ZipArchive::addEntry(const QByteArray& name, QByteArrayView data) {
    beginEntry(name);
    write(data);
    endEntry();
}

bool ZipArchive::finish() {
    // An entry left open is finished first, so its header is patched before the directory lists
    // it.
    if (m_inEntry)
        endEntry();
    // The directory starts where the next byte will land, after any pending output.
    const quint64 directoryOffset = m_written + quint64(m_out.size());
    QByteArray directory;
    // One central record per entry, in the order they were added, repeating the local header's
    // fields plus the entry's offset.
    for (const Entry& e : m_entries) {
        put32(directory, 0x02014b50);
        put16(directory, VersionNeeded); // made by
        put16(directory, VersionNeeded);
        put16(directory, 0); // flags
        put16(directory, Deflated);
        put16(directory, DosTime);
        put16(directory, DosDate);
        put32(directory, e.crc);
        put32(directory, quint32(e.compressed));
        put32(directory, quint32(e.size));
        put16(directory, quint16(e.name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, quint32(e.offset));
        directory += e.name;
    }
    const quint64 directorySize = quint64(directory.size());
    // The end record holds the directory's size and offset in 32 bits; past the limit the archive
    // fails and the directory is not written.
    if (directoryOffset + directorySize >= Zip32Limit)
        fail(QStringLiteral("слишком большой объем данных для файла книги"));
    put32(directory, 0x06054b50);
    put16(directory, 0); // this disk
    put16(directory, 0); // the directory's disk
    put16(directory, quint16(m_entries.size()));
    put16(directory, quint16(m_entries.size()));
    put32(directory, quint32(directorySize));
    put32(directory, quint32(directoryOffset));
    put16(directory, 0); // comment
    if (ok())
        put(directory);
    flushOutput();
    // The file is closed on every path, and a failure recorded at any earlier step makes the
    // result false.
    if (ok() && !m_file.flush())
        failWrite();
    m_file.close();
    return ok();
}

} // namespace zedo
