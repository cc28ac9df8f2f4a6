#include "catalogue/FileTransfer.h"

#include "catalogue/CatalogueStore.h"
#include "catalogue/ListFile.h"
#include "platform/Platform.h"
#include "platform/SafeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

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

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString commentText(const QString& comment) {
    return comment.isEmpty() ? QStringLiteral("без комментария")
                             : QStringLiteral("комментарий «%1»").arg(comment);
}

// What the catalogue says of a file, for the question before replacing it.
QString described(const CatalogueEntry& e) {
    if (e.Type.compare(CatalogueEntry::ListType, Qt::CaseInsensitive) != 0)
        return QStringLiteral("отчет, %1").arg(commentText(e.Comment));
    return QStringLiteral("список, %1, кодов всего: %2, отмеченных: %3")
        .arg(commentText(e.Comment), QString::number(e.CodeNum), QString::number(e.SelCodeNum));
}

// What a file the catalogue does not know says of itself.
QString describedFile(const QString& path, const QString& keyword) {
    const QString unknown = QStringLiteral("в каталог не внесён");
    const ListFile::Contents list = ListFile::read(path, keyword);
    if (!list.readable || list.Base.isEmpty())
        return unknown;
    if (!list.baseMatches)
        return unknown + QStringLiteral("; список классификатора %1").arg(list.Base);
    CatalogueEntry e;
    e.Type = CatalogueEntry::ListType;
    e.Comment = list.Comment.trimmed();
    e.CodeNum = qint32(list.Unselect.size() + list.Select.size());
    e.SelCodeNum = qint32(list.Select.size());
    return unknown + QStringLiteral("; ") + described(e);
}

} // namespace

FileTransfer::FileTransfer(CatalogueStore& catalogue) : m_catalogue(catalogue) {}

QString FileTransfer::destination(const CatalogueEntry& entry, const QString& folder) {
    CatalogueEntry target = entry;
    target.Path = cleanFolder(folder);
    return target.fullFileName();
}

bool FileTransfer::sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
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
    // Written over itself, the file would be replaced by its own copy and, in a
    // move, then deleted: the only copy gone.
    if (sameFile(source, target))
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

std::optional<FileTransfer::Outcome>
FileTransfer::prepare(const CatalogueEntry& entry, const QString& folder,
                      std::optional<CatalogueEntry>& replaced) {
    m_error.clear();
    m_change = CatalogueChange::made();
    const QString source = entry.fullFileName();
    const QString target = destination(entry, folder);
    if (sameFile(source, target)) {
        m_error =
            QStringLiteral("файл уже находится в папке %1").arg(QFileInfo(target).absolutePath());
        return Outcome::Failed;
    }
    // A failing lookup reaches the command boundary before anything is copied.
    replaced = m_catalogue.SelectEntry(entry.Keyword, cleanFolder(folder), entry.Name, entry.Ext);
    if (QFileInfo(target).isFile() && !confirmReplace(entry, target, replaced))
        return Outcome::Declined;
    return std::nullopt;
}

bool FileTransfer::confirmReplace(const CatalogueEntry& entry, const QString& target,
                                  const std::optional<CatalogueEntry>& replaced) {
    const QString there = replaced ? described(*replaced) : describedFile(target, entry.Keyword);
    return platform().confirm(
        QStringLiteral("Файл %1 уже есть (%2).\r\n"
                       "Заменить его файлом %3 (%4)?")
            .arg(shown(target), there, shown(entry.fullFileName()), described(entry)));
}

FileTransfer::Outcome FileTransfer::copyEntry(const CatalogueEntry& entry, const QString& folder) {
    std::optional<CatalogueEntry> replaced;
    if (const auto stop = prepare(entry, folder, replaced))
        return *stop;
    if (!copyVerified(entry.fullFileName(), destination(entry, folder), &m_error))
        return Outcome::Failed;
    // An entry already there stays as it was, with the comment and the date the user
    // knows it by; only a file without one gets an entry of its own.
    m_change = m_catalogue.registerCopy(entry, cleanFolder(folder), QDateTime::currentDateTime());
    return Outcome::Done;
}

FileTransfer::Outcome FileTransfer::moveEntry(const CatalogueEntry& entry, const QString& folder) {
    std::optional<CatalogueEntry> replaced;
    if (const auto stop = prepare(entry, folder, replaced))
        return *stop;
    if (!copyVerified(entry.fullFileName(), destination(entry, folder), &m_error))
        return Outcome::Failed;
    // Without the catalogue's new folder the old file is the one its entry names,
    // so it stays; the copy is there as well, and nothing is lost.
    m_change = m_catalogue.moveEntry(entry, cleanFolder(folder));
    if (!m_change)
        return Outcome::Done;
    QFile source(entry.fullFileName());
    if (!source.remove() && source.exists())
        return keepSource(entry, folder, source.errorString());
    return Outcome::Done;
}

FileTransfer::Outcome FileTransfer::keepSource(const CatalogueEntry& entry, const QString& folder,
                                               const QString& why) {
    // The original stays on disk, so it keeps an entry: the catalogue names both files.
    m_change = m_catalogue.registerEntry(entry);
    const bool registered = m_change.ok();
    m_error = QStringLiteral("Файл скопирован в папку %1, но исходный файл %2 удалить не удалось: "
                             "%3.\r\nИсходный файл остался на месте%4")
                  .arg(shown(cleanFolder(folder)), shown(entry.fullFileName()), why,
                       registered ? QStringLiteral(", и в каталоге теперь оба файла.")
                                  : QStringLiteral("."));
    return Outcome::SourceKept;
}

} // namespace zedo
