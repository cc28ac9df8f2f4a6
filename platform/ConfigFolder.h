#pragma once

#include <QString>

namespace zedo {

// The configuration folder: ZEDO.ini and Doda.ini live here. $ZEDO_CONFIG_DIR when
// set, else $XDG_CONFIG_HOME/zedo, else ~/.config/zedo.
QString configFolder();
// Creates the folder when missing; false when it cannot be made.
bool ensureConfigFolder();
QString settingsFilePath();  // ZEDO.ini
QString workStateFilePath(); // Doda.ini

// Each classifier keeps its own saved list beside the plain pair, which holds the
// list of the classifier saved last: <folder of Doda.ini>/<TABLE>/Doda.ini and
// <work folder>/<TABLE>/Exit.db. The table must be one of the fourteen names.
QString classifierStatePath(const QString& iniFilePath, const QString& table);
QString classifierExitPath(const QString& workFolder, const QString& table);
// The lock a run holds on its classifier: <work folder>/<TABLE>.lock.
QString classifierLockPath(const QString& workFolder, const QString& table);
// The lock the exit saves of all classifiers take in turn: <work folder>/Exit.lock.
QString exitSaveLockPath(const QString& workFolder);

// The data folder: classifier databases, the catalogue and the work folder.
// $ZEDO_DATA_DIR when set, else $XDG_DATA_HOME/zedo, else ~/.local/share/zedo.
QString dataFolder();
// The installation's own work folder (the data folder's work/), with a trailing "/".
QString defaultWorkFolder();

} // namespace zedo
