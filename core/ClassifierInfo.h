#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace zedo {

// Where the description texts of a code come from.
struct DescriptionSource {
    enum class Kind { None, Columns, AuxiliaryTables };
    Kind kind = Kind::None;
    int firstPosition = 0; // Columns: positions firstPosition .. firstPosition + count - 1
    int count = 0;
    bool trimmed = false;  // Columns: leading and trailing blanks removed
    QString firstTable{};  // AuxiliaryTables: row 0
    QString secondTable{}; // AuxiliaryTables: row 1
};

// The starting width of the list panel (pixels at 96 dpi) and the rows of the
// hierarchy panel grids; -1 leaves the design value. Column widths and row heights
// come from the font and the content instead.
struct PanelGeometry {
    int panel2Width = -1;
    int grid1Rows = -1;
    int grid2Rows = -1;
};

// A table beside the classifier table: related codes or additional units.
struct AuxiliaryTable {
    QString Name;
    QStringList Columns; // the key column first
};

// Everything that differs between the fourteen classifiers. Every field has a default,
// so the table names only what a classifier has.
struct ClassifierInfo {
    QString TableName{};
    QString MenuName{};
    QString Title{};
    QStringList LevelNames{};
    QStringList DescriptionNames{};
    DescriptionSource Source{};
    // The caption of the view command for descriptions; empty = the command is hidden.
    QString DescriptionMenu{};
    PanelGeometry Geometry{};
    // Names of the description columns at positions 4 onwards, as the import tool
    // creates them and the context search refers to them.
    QStringList DescriptionColumns{};
    QList<AuxiliaryTable> AuxiliaryTables{};
};

inline constexpr int ClassifierCount = 14;

// Indexes of the classifiers whose behaviour differs by name in the code.
namespace classifier {
inline constexpr int ZedoVd = 0, Zedo = 1, Okp = 2, Okonx = 3, Okved = 4, Okof = 5, Okz = 6,
                     OkP = 7, OkD = 8, Tnvd = 9, Enao = 10, Tnvdr = 11, Ekps = 12, Okpd = 13;
} // namespace classifier
inline constexpr char16_t DesignDescriptionMenu[] = u"Описание группировки. Исключения";

const std::array<ClassifierInfo, ClassifierCount>& classifiers();
const ClassifierInfo& classifierInfo(int index);

// The index whose TableName equals the name exactly; -1 when the name is not a table
// of the fourteen.
int ClassifierIndexOf(const QString& tableName);

} // namespace zedo
