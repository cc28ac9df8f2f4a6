#include "tools/StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>

namespace zedo {

namespace {

// A new empty file with a unique name made from the template; empty on failure.
QString reserve(const QString& nameTemplate) {
    QTemporaryFile file(nameTemplate);
    file.setAutoRemove(false);
    return file.open() ? file.fileName() : QString();
}

// rename() replaces an existing destination in one step.
bool renameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool copyContents(const QString& source, const QString& destination) {
    QFile in(source);
    QFile out(destination);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(block.constData(), n) != n)
            return false;
    }
    if (!out.flush())
        return false;
    out.close();
    return out.error() == QFileDevice::NoError;
}

} // namespace

StagedFiles::~StagedFiles() {
    revert();
}

bool StagedFiles::sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

QString StagedFiles::stage(const QString& target) {
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = QStringLiteral("%1: не удалось создать папку").arg(info.absolutePath());
        return {};
    }
    const QString staged = reserve(info.absoluteFilePath() + QStringLiteral(".new-XXXXXX"));
    if (staged.isEmpty()) {
        m_error =
            QStringLiteral("%1: не удалось создать временный файл").arg(info.absoluteFilePath());
        return {};
    }
    m_entries.push_back({info.absoluteFilePath(), staged, {}, false});
    return staged;
}

bool StagedFiles::stageCopy(const QString& source, const QString& target) {
    if (sameFile(source, target))
        return true;
    const QString staged = stage(target);
    if (staged.isEmpty())
        return false;
    if (!copyContents(source, staged)) {
        m_error = QStringLiteral("%1: не удалось скопировать в %2").arg(source, target);
        return false;
    }
    // As a plain copy would: the page is readable by whoever could read the source.
    QFile::setPermissions(staged, QFile::permissions(source));
    return true;
}

bool StagedFiles::place(Entry& e) {
    if (QFileInfo::exists(e.target)) {
        e.backup = reserve(e.target + QStringLiteral(".old-XXXXXX"));
        if (e.backup.isEmpty() || !renameOver(e.target, e.backup)) {
            if (!e.backup.isEmpty())
                QFile::remove(e.backup);
            e.backup.clear();
            m_error = QStringLiteral("%1: не удалось сохранить прежний файл").arg(e.target);
            return false;
        }
    }
    if (!renameOver(e.staged, e.target)) {
        if (!e.backup.isEmpty())
            renameOver(e.backup, e.target);
        e.backup.clear();
        m_error = QStringLiteral("%1: не удалось записать файл").arg(e.target);
        return false;
    }
    e.placed = true;
    return true;
}

bool StagedFiles::commit() {
    for (Entry& e : m_entries) {
        if (!place(e)) {
            revert();
            return false;
        }
    }
    return true;
}

void StagedFiles::revert() {
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (!it->placed) {
            QFile::remove(it->staged);
        } else if (it->backup.isEmpty()) {
            QFile::remove(it->target);
        } else {
            renameOver(it->backup, it->target);
        }
    }
    m_entries.clear();
}

void StagedFiles::finish() {
    for (const Entry& e : m_entries) {
        const QString& leftOver = e.placed ? e.backup : e.staged;
        if (!leftOver.isEmpty())
            QFile::remove(leftOver);
    }
    m_entries.clear();
}

} // namespace zedo
