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

} // namespace zedo
