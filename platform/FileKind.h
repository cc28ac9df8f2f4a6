#pragma once

#include <QString>
#include <sys/types.h>

namespace zedo {

// What a path names, so that something that exists but is no ordinary file is told
// as what it is rather than taken for a file that is gone.
enum class FileKind { Missing, Regular, Folder, Device, Pipe, Socket, Other };

// Follows symbolic links, as opening the path would.
FileKind fileKindOf(const QString& path);
FileKind fileKindOfMode(mode_t mode);
// "папка", "устройство", … for a message "… — не файл, а папка".
QString fileKindName(FileKind kind);

} // namespace zedo
