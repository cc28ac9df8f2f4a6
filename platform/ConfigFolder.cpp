/*
 * Builds the program's file paths from environment variables and the home folder. configFolder and
 * dataFolder each try their own variable first, then the XDG one, then a default under the home
 * folder. The other functions append fixed names to these folders or to a work folder the caller
 * gives.
 */
#include "platform/ConfigFolder.h"

#include <QDir>
#include <QFileInfo>

namespace zedo {

QString configFolder() {
    // An empty variable counts as unset. Unlike dataFolder, this value is not made absolute, so a
    // relative setting stays relative to the current folder.
    const QString own = qEnvironmentVariable("ZEDO_CONFIG_DIR");
    if (!own.isEmpty())
        return QDir::cleanPath(own);
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/zedo"));
}

bool ensureConfigFolder() {
    // mkpath also makes missing parent folders, and it returns true when the folder already
    // exists.
    return QDir().mkpath(configFolder());
}

QString settingsFilePath() {
    return configFolder() + QStringLiteral("/ZEDO.ini");
}

QString workStateFilePath() {
    return configFolder() + QStringLiteral("/Doda.ini");
}

QString classifierStatePath(const QString& iniFilePath, const QString& table) {
    return QFileInfo(iniFilePath).path() + u'/' + table + QStringLiteral("/Doda.ini");
}

QString classifierExitPath(const QString& workFolder, const QString& table) {
    // The work folder is joined without a separator, so it must end in "/", as defaultWorkFolder's
    // does; for example, "/w/" and "T" give "/w/T/Exit.db".
    return workFolder + table + QStringLiteral("/Exit.db");
}

QString classifierLockPath(const QString& workFolder, const QString& table) {
    return workFolder + table + QStringLiteral(".lock");
}

QString exitSaveLockPath(const QString& workFolder) {
    return workFolder + QStringLiteral("Exit.lock");
}

QString dataFolder() {
    const QString own = qEnvironmentVariable("ZEDO_DATA_DIR");
    if (!own.isEmpty())
        return QDir::cleanPath(QDir(own).absolutePath());
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/zedo"));
}

QString defaultWorkFolder() {
    return dataFolder() + QStringLiteral("/work/");
}

} // namespace zedo
