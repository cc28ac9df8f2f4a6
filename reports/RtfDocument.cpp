/*
 * Reads a report file into text and copies it to another path. read first takes the raw bytes
 * through readBytes, which accepts only a regular file within MaxFileSize, and then hands them to
 * RtfReader. Both may stop early when the shared cancel flag is set. Each failure leaves a message
 * in m_error for the caller to show.
 */
#include "reports/RtfDocument.h"

#include "platform/FileKind.h"
#include "platform/SafeFileWriter.h"
#include "reports/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zedo {

namespace {

// Closes a descriptor on every path.
class Descriptor {
public:
    // A failed open gives -1, which the destructor skips.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted, so the descriptor cannot be closed twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

RtfDocument::RtfDocument(QString path) : m_path(std::move(path)) {}

RtfDocument::Outcome RtfDocument::fail(const QString& reason) {
    m_error = reason;
    return Outcome::Failed;
}

RtfDocument::Outcome RtfDocument::read(const std::atomic<bool>* cancel) {
    // The text and the error are cleared first, so a failed or cancelled read never leaves the
    // previous file's text.
    m_text = {};
    m_error.clear();
    QByteArray bytes;
    const Outcome outcome = readBytes(bytes, cancel);
    if (outcome != Outcome::Read)
        return outcome;
    RtfReader reader(cancel);
    switch (reader.read(bytes)) {
    case RtfReader::Outcome::Read:
        m_text = reader.takeText();
        return Outcome::Read;
    case RtfReader::Outcome::Cancelled:
        return Outcome::Cancelled;
    case RtfReader::Outcome::NotReadable:
        // A file that RtfReader cannot parse falls through to the message below, which carries the
        // reader's reason.
        break;
    }
    return fail(QStringLiteral("Файл %1 не читается как отчет: %2.")
                    .arg(QDir::toNativeSeparators(m_path), reader.reason()));
}

RtfDocument::Outcome RtfDocument::readBytes(QByteArray& bytes, const std::atomic<bool>* cancel) {
    const QString shown = QDir::toNativeSeparators(m_path);
    // Opened without waiting, so that a pipe cannot hold the window; what it is is
    // asked of the open file, so that nothing can be put in its place in between.
    const Descriptor fd(
        ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        // errno is checked right after open, before any other call can change it; a missing file
        // or folder gets its own message.
        if (errno == ENOENT || errno == ENOTDIR)
            return fail(QStringLiteral("Файл %1 не найден").arg(shown));
        return fail(QStringLiteral("Файл %1 не читается: %2")
                        .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return fail(QStringLiteral("Файл %1 не читается: %2")
                        .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    // Pipes, devices and folders are refused here, before any read could block on them or read
    // without end.
    const FileKind kind = fileKindOfMode(st.st_mode);
    if (kind != FileKind::Regular)
        return fail(QStringLiteral("%1 — не файл, а %2: показать его как отчет нельзя.")
                        .arg(shown, fileKindName(kind)));
    // The sizes shown are whole megabytes, rounded down by integer division: 5.5 MB shows as 5.
    if (st.st_size > MaxFileSize)
        return fail(QStringLiteral("Файл %1 слишком велик для отчета: %2 МБ (отчет бывает не "
                                   "больше %3 МБ).")
                        .arg(shown)
                        .arg(st.st_size / (1024 * 1024))
                        .arg(MaxFileSize / (1024 * 1024)));
    constexpr qsizetype Chunk = 1 << 20;
    // The space is reserved from the size fstat gave, so most files are read without reallocation.
    bytes.reserve(qsizetype(st.st_size));
    // The size may have grown since: never more than the limit is read.
    while (bytes.size() <= MaxFileSize) {
        // Cancellation is checked before each chunk, so it takes effect within one chunk.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return Outcome::Cancelled;
        const qsizetype at = bytes.size();
        // Each pass grows the buffer by a chunk, reads into the new space and trims it to the
        // bytes actually read.
        bytes.resize(at + Chunk);
        const ssize_t n = ::read(fd.get(), bytes.data() + at, size_t(Chunk));
        if (n < 0 && errno == EINTR) {
            // An interrupted read adds nothing; the buffer is trimmed back and the read is tried
            // again.
            bytes.resize(at);
            continue;
        }
        if (n < 0)
            return fail(QStringLiteral("Файл %1 не читается: %2")
                            .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
        bytes.resize(at + n);
        // A read of 0 is the end of the file. A file of exactly MaxFileSize bytes still gets this
        // final pass, because the loop goes on while the size is at most the limit; one byte more
        // ends the loop.
        if (n == 0)
            return Outcome::Read;
    }
    return fail(QStringLiteral("Файл %1 слишком велик для отчета.").arg(shown));
}

bool RtfDocument::copyTo(const QString& target) {
    m_error.clear();
    const QFileInfo from(m_path);
    const QFileInfo to(target);
    // The existence test is needed: if neither path existed, both canonical paths would be empty
    // and would compare equal.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true; // replacing it would first empty it
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(m_path, source.errorString());
        return false;
    }
    SafeFileWriter writer(target);
    if (!writer.open()) {
        m_error = writer.error();
        return false;
    }
    constexpr qint64 Chunk = 1 << 20;
    // Streams in 1 MiB chunks, so memory does not grow with the file.
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(Chunk);
        // An empty chunk counts as a failure only with a device error; otherwise atEnd decides
        // whether the loop ends.
        if (bytes.isEmpty() && source.error() != QFileDevice::NoError) {
            m_error = QStringLiteral("%1: %2").arg(m_path, source.errorString());
            return false;
        }
        if (!writer.write(bytes)) {
            m_error = writer.error();
            return false;
        }
    }
    // A failed folder sync after the rename still leaves the copy in place.
    if (!writer.finish() || (!writer.commit() && !writer.committed())) {
        m_error = writer.error();
        return false;
    }
    return true;
}

} // namespace zedo
