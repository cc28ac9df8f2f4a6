#include "reports/RtfDocument.h"

#include "platform/SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zedo {

namespace {

const QString Converter = QStringLiteral("unrtf");

} // namespace

RtfDocument::RtfDocument(QString path) : m_path(std::move(path)) {}

bool RtfDocument::convert(int timeoutMs) {
    m_html.clear();
    m_error.clear();
    const QFileInfo file(m_path);
    if (!file.isFile() || !file.isReadable()) {
        m_error = QStringLiteral("Файл %1 не найден или не читается").arg(m_path);
        return false;
    }
    // Pictures are not shown; with --nopict none are written, and the scratch
    // folder keeps any other by-product out of the user's folders.
    QTemporaryDir scratch;
    QProcess process;
    if (scratch.isValid())
        process.setWorkingDirectory(scratch.path());
    // An absolute path never starts with "-", so it cannot be taken for an option.
    process.start(Converter,
                  {QStringLiteral("--html"), QStringLiteral("--nopict"), file.absoluteFilePath()});
    if (!process.waitForStarted(timeoutMs)) {
        m_error = process.error() == QProcess::FailedToStart
                      ? QStringLiteral("Программа %1 не найдена: документы RTF показать "
                                       "нельзя. Установите пакет unrtf.")
                            .arg(Converter)
                      : QStringLiteral("Программа %1 не запустилась: %2")
                            .arg(Converter, process.errorString());
        return false;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        m_error =
            QStringLiteral("Документ %1 не прочитан за %2 с").arg(m_path).arg(timeoutMs / 1000);
        return false;
    }
    const QByteArray out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || out.isEmpty()) {
        const QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        m_error = QStringLiteral("Документ %1 не прочитан%2")
                      .arg(m_path, detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
        return false;
    }
    m_html = repairTableCells(QString::fromUtf8(out));
    return true;
}

QString RtfDocument::repairTableCells(QString html) {
    // Stranded text: at the start of a line, not a tag. Several words start the
    // row after the first one; a one-word first cell comes before an empty cell
    // and the row, which may itself begin with a stranded word.
    static const QRegularExpression wordBeforeRow(
        QStringLiteral("(?m)^([^<\\n][^\\n]*?)<td></td>\\n<tr>"));
    static const QRegularExpression textBeforeRow(QStringLiteral("(?m)^([^<\\n][^\\n]*?)<tr><td>"));
    // A later cell: its first word before the cell, the rest inside.
    static const QRegularExpression textBeforeCell(QStringLiteral("</td>\\n([^<\\n][^\\n]*?)<td>"));
    html.replace(textBeforeRow, QStringLiteral("<tr><td>\\1"));
    html.replace(wordBeforeRow, QStringLiteral("<tr><td>\\1</td>\n"));
    html.replace(textBeforeCell, QStringLiteral("</td>\n<td>\\1"));
    return html;
}

bool RtfDocument::copyTo(const QString& target) {
    m_error.clear();
    const QFileInfo from(m_path);
    const QFileInfo to(target);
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
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(Chunk);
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
