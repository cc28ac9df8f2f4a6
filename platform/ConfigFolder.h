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

// The data folder: classifier databases, the catalogue and the work folder.
// $ZEDO_DATA_DIR when set, else $XDG_DATA_HOME/zedo, else ~/.local/share/zedo.
QString dataFolder();
// The installation's own work folder (the data folder's work/), with a trailing "/".
QString defaultWorkFolder();

} // namespace zedo
