#pragma once

#include "reports/RtfText.h"

#include <QString>
#include <atomic>

namespace zedo {

// A report document in RTF on disk: read for the report view by our own reader
// (Qt reads no RTF), and copied when saved under another name.
class RtfDocument {
public:
    // Far more than any report: a sheet's worth of rows as an RTF table stays well
    // below it.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    enum class Outcome { Read, Failed, Cancelled };

    explicit RtfDocument(QString path);

    // Reads the file and its text; Failed with the reason in error(). Only a regular
    // file is read, never a folder, device or pipe, and never more than MaxFileSize.
    // `cancel`, when given, stops the reading once set.
    Outcome read(const std::atomic<bool>* cancel = nullptr);
    const QString& path() const { return m_path; }
    const RtfText& text() const { return m_text; }
    const QString& error() const { return m_error; }

    // Copies the document file to `target`, replacing a file of that name whole or
    // not at all; copying a file onto itself leaves it as it is. False with the
    // reason in error().
    bool copyTo(const QString& target);

private:
    Outcome fail(const QString& reason);
    Outcome readBytes(QByteArray& bytes, const std::atomic<bool>* cancel);

    QString m_path;
    RtfText m_text;
    QString m_error;
};

} // namespace zedo
