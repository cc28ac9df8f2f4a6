#pragma once

#include <QString>

namespace zedo {

// Values a setting of the section [ZEDO] takes when ZEDO.ini does not give it.
// This table is the one place such defaults are written.
QString defaultProgramSetting(const QString& name);

namespace setting {
inline constexpr char16_t DatabasePassword[] = u"Password";
inline constexpr char16_t Help[] = u"Help";
inline constexpr char16_t Catalogue[] = u"Path";
// A PostgreSQL connection string: the team's catalogue on a server instead of the file.
inline constexpr char16_t CatalogueServer[] = u"Catalogue";
inline constexpr char16_t WorkFolder[] = u"Upgrade";
} // namespace setting

} // namespace zedo
