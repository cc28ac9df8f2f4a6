/*
 * Finds the program's shared data folder relative to the running executable and builds the help
 * and demo folders from it; each result is empty while no application object exists.
 */
#include "platform/ProgramData.h"

#include <QCoreApplication>
#include <QDir>

namespace zedo {

QString ProgramData::folder() {
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/zedo"));
}

QString ProgramData::helpSource() {
    const QString base = folder();
    return base.isEmpty() ? QString() : base + QStringLiteral("/help");
}

QString ProgramData::demoSource() {
    const QString base = folder();
    return base.isEmpty() ? QString() : base + QStringLiteral("/demo");
}

} // namespace zedo
