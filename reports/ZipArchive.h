#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <memory>
#include <vector>

typedef struct z_stream_s z_stream;

namespace zedo {

// Writes a zip archive entry by entry, each deflated as its data arrives, so that
// an entry of any size needs no more memory than a buffer and is never written
// twice. The first failure sticks: later calls do nothing, and finish() tells it.
class ZipArchive {
public:
    // A report is written once and opened once: a low level of deflate. On a report
    // of 200 000 rows level 2 costs no more time than level 1 and gives a file a
    // seventh smaller; the default level 6 doubles the time for a file 35 % smaller.
    static constexpr int DefaultLevel = 2;

    explicit ZipArchive(const QString& path, int level = DefaultLevel);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Starts an entry; the previous one must have ended.
    void beginEntry(const QByteArray& name);
    void write(QByteArrayView data);
    void endEntry();
    // A whole entry at once.
    void addEntry(const QByteArray& name, QByteArrayView data);
    // The directory at the end, then the file closed. False, with the reason in
    // error(), when any step failed.
    bool finish();

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint64 compressed = 0;
        quint64 size = 0;
        quint64 offset = 0;
    };

    void deflateInput(int flush);
    void put(QByteArrayView bytes);
    void flushOutput();
    void fail(const QString& reason);
    void failWrite();

    QFile m_file;
    std::unique_ptr<z_stream> m_stream;
    bool m_streamReady = false;
    QByteArray m_out; // deflated bytes waiting for the file
    std::vector<Entry> m_entries;
    bool m_inEntry = false;
    quint64 m_written = 0; // bytes given to the file so far
    QString m_error;
};

} // namespace zedo
