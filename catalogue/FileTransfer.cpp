#include "catalogue/FileTransfer.h"

#include "catalogue/CatalogueStore.h"
#include "platform/SafeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zedo {

namespace {

bool sameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 Block = 1 << 20;
    while (!fa.atEnd()) {
        if (fa.read(Block) != fb.read(Block))
            return false;
    }
    return fb.atEnd();
}

// The folder as the catalogue writes it: "/" separators, no trailing "/" but the root's.
QString cleanFolder(const QString& folder) {
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

} // namespace

FileTransfer::FileTransfer(CatalogueStore& catalogue) : m_catalogue(catalogue) {}

QString FileTransfer::destination(const CatalogueEntry& entry, const QString& folder) {
    CatalogueEntry target = entry;
    target.Path = cleanFolder(folder);
    return target.fullFileName();
}

bool FileTransfer::copyVerified(const QString& source, const QString& target, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo from(source), to(target);
    if (!from.isFile())
        return fail(QStringLiteral("файл %1 не найден").arg(source));
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return fail(QStringLiteral("файл уже находится в папке %1").arg(to.absolutePath()));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("файл %1 не удалось прочитать").arg(source));
    // Every write checked and the copy synced before it takes the name, so a full
    // disk or another file system leaves the old target as it was.
    SafeFileWriter out(target);
    if (!out.open())
        return fail(out.error());
    constexpr qint64 Block = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(Block);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(QStringLiteral("файл %1 не удалось прочитать").arg(source));
        if (!out.write(chunk))
            return fail(out.error());
    }
    if (!out.finish() || !out.commit())
        return fail(out.error());
    if (!sameContent(source, target))
        return fail(QStringLiteral("копия %1 не совпала с файлом").arg(target));
    return true;
}

bool FileTransfer::copyFile(const CatalogueEntry& entry, const QString& folder) {
    m_error.clear();
    return copyVerified(entry.fullFileName(), destination(entry, folder), &m_error);
}

bool FileTransfer::copyEntry(const CatalogueEntry& entry, const QString& folder) {
    if (!copyFile(entry, folder))
        return false;
    m_catalogue.registerCopy(entry, cleanFolder(folder), QDateTime::currentDateTime());
    return true;
}

bool FileTransfer::moveEntry(const CatalogueEntry& entry, const QString& folder) {
    if (!copyFile(entry, folder))
        return false;
    // Without the catalogue's new folder the old file is the one its entry names,
    // so it stays; the copy is there as well, and nothing is lost.
    if (!m_catalogue.moveEntry(entry, cleanFolder(folder)))
        return true;
    if (!QFile::remove(entry.fullFileName()) && QFile::exists(entry.fullFileName()))
        m_error = QStringLiteral("файл %1 не удалось удалить").arg(entry.fullFileName());
    return true;
}

} // namespace zedo
