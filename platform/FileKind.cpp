/*
 * Classifies a path by the mode that stat reports and names the kinds that are not plain files, in
 * Russian, for messages.
 */
#include "platform/FileKind.h"

#include <QFile>
#include <sys/stat.h>

namespace zedo {

FileKind fileKindOf(const QString& path) {
    struct stat st {};
    // Any failure of stat, not only a missing path, gives Missing.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    return fileKindOfMode(st.st_mode);
}

FileKind fileKindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    // Symbolic links do not reach this point because stat follows them; Other covers any mode not
    // tested above.
    return FileKind::Other;
}

QString fileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Folder:
        return QStringLiteral("папка");
    case FileKind::Device:
        return QStringLiteral("устройство");
    case FileKind::Pipe:
        return QStringLiteral("канал (FIFO)");
    case FileKind::Socket:
        return QStringLiteral("сокет");
    case FileKind::Missing:
    case FileKind::Regular:
    case FileKind::Other:
        break;
    }
    // Missing, Regular and Other share this generic name.
    return QStringLiteral("особый файл");
}

} // namespace zedo
