/*
 * Builds, once, the fixed table of the fourteen classifiers, and looks entries up by index or by
 * table name. Two helpers make the description source of an entry: columns() for texts held in the
 * classifier table from position 4, and tables() for texts held in two side tables. build() fills
 * the array by index, so each index matches its constant in the classifier namespace.
 * classifiers() keeps the result in a function-local static built on the first call, and
 * classifierInfo() and ClassifierIndexOf() read only that array.
 */
#include "core/ClassifierInfo.h"

namespace zedo {

namespace {

using Kind = DescriptionSource::Kind;

DescriptionSource columns(int count, bool trimmed = false) {
    // The first description column is always position 4, in line with DescriptionColumns;
    // columns(2) covers positions 4 and 5.
    return {.kind = Kind::Columns, .firstPosition = 4, .count = count, .trimmed = trimmed};
}
DescriptionSource tables(const QString& a, const QString& b) {
    // Only the count and the table names are set: firstPosition stays 0 and trimmed stays false,
    // since the texts come from the named tables.
    return {.kind = Kind::AuxiliaryTables, .count = 2, .firstTable = a, .secondTable = b};
}

// Converted once and shared by every entry whose view command carries the common caption.
const QString Design = QString::fromUtf16(DesignDescriptionMenu);
// Shared by the two ОКПДТР entries, indexes 7 and 8.
const QString PdtrTitle = QStringLiteral(
    "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОФЕССИЙ РАБОЧИХ, ДОЛЖНОСТЕЙ СЛУЖАЩИХ И ТАРИФНЫХ РАЗРЯДОВ");

std::array<ClassifierInfo, ClassifierCount> build() {
    std::array<ClassifierInfo, ClassifierCount> t;
    // Designated initializers must name fields in their declaration order in ClassifierInfo, and
    // fields left out keep their defaults. In every entry here, grid1Rows equals the number of
    // LevelNames and grid2Rows the number of DescriptionNames, and the Source count matches
    // DescriptionNames. Here, four levels and two descriptions give grid1Rows 4, grid2Rows 2 and
    // columns(2).
    t[0] = {.TableName = QStringLiteral("ZEDO_VD"),
            .MenuName = QStringLiteral("ОКДП виды деятельности"),
            .Title =
                QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ, "
                               "ПРОДУКЦИИ И УСЛУГ. Часть 1"),
            .LevelNames = {"Раздел", "Подраздел", "Группа", "Подгруппа"},
            .DescriptionNames = {"Описание группировки", "Исключения"},
            .Source = columns(2),
            .DescriptionMenu = Design,
            .Geometry = {.grid1Rows = 4, .grid2Rows = 2},
            .DescriptionColumns = {"GROUP_NAME", "ISKL"}};
    // With no DescriptionNames, Source stays None, DescriptionMenu stays empty so the view command
    // is hidden, and grid2Rows stays -1.
    t[1] = {.TableName = QStringLiteral("ZEDO"),
            .MenuName = QStringLiteral("ОКДП продукция и услуги"),
            .Title =
                QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ, "
                               "ПРОДУКЦИИ И УСЛУГ. Часть 2"),
            .LevelNames = {"Раздел", "Подраздел", "Группа", "Класс", "Подкласс", "Вид"},
            .Geometry = {.grid1Rows = 6}};
    // Its four descriptions are trimmed of leading and trailing blanks, and its caption is its own
    // rather than the shared one.
    t[2] = {.TableName = QStringLiteral("OKP"),
            .MenuName = QStringLiteral("ОКП"),
            .Title =
                QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОДУКЦИИ (ОКП). Рег. № ОК 005-93"),
            .LevelNames = {"Класс", "Подкласс", "Группа", "Подгруппа/вид"},
            .DescriptionNames = {"Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"},
            .Source = columns(4, true),
            .DescriptionMenu = QStringLiteral("Примечания"),
            .Geometry = {.grid1Rows = 4, .grid2Rows = 4},
            .DescriptionColumns = {"NB1", "NB2", "NB3", "NB4"}};
    t[3] = {.TableName = QStringLiteral("OKONX"),
            .MenuName = QStringLiteral("ОКОНХ"),
            .Title = QStringLiteral("ОБЩЕСОЮЗНЫЙ КЛАССИФИКАТОР ОТРАСЛЕЙ НАРОДНОГО ХОЗЯЙСТВА"),
            .LevelNames = {"Отрасли/подотрасли", "Группировки"},
            .DescriptionNames = {"Описание группировки"},
            .Source = columns(1),
            .DescriptionMenu = Design,
            .Geometry = {.grid1Rows = 2, .grid2Rows = 1},
            .DescriptionColumns = {"NOTE"}};
    t[4] = {.TableName = QStringLiteral("OKVED"),
            .MenuName = QStringLiteral("ОКВЭД"),
            .Title =
                QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ"),
            .LevelNames = {"Раздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид"},
            .DescriptionNames = {"Описание группировки", "Исключения"},
            .Source = columns(2),
            .DescriptionMenu = Design,
            .Geometry = {.grid1Rows = 6, .grid2Rows = 2},
            .DescriptionColumns = {"GROUP_NAME", "ISKL"}};
    t[5] = {.TableName = QStringLiteral("OKOF"),
            .MenuName = QStringLiteral("ОКОФ"),
            .Title = QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ОСНОВНЫХ ФОНДОВ"),
            .LevelNames = {"Раздел", "Подраздел", "Класс", "Подкласс", "Вид"},
            .DescriptionNames = {"Группа амортизации", "Примечание"},
            .Source = columns(2),
            .DescriptionMenu = QStringLiteral("Группа амортизации"),
            .Geometry = {.grid1Rows = 5, .grid2Rows = 2},
            .DescriptionColumns = {"AMRT", "PRIM"}};
    t[6] = {.TableName = QStringLiteral("OKZ"),
            .MenuName = QStringLiteral("ОКЗ"),
            .Title = QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ЗАНЯТИЙ"),
            .LevelNames = {"Укрупненная группа", "Подгруппа", "Составная группа", "Базовая группа"},
            .DescriptionNames = {"Примечание"},
            .Source = columns(1),
            .DescriptionMenu = Design,
            .Geometry = {.grid1Rows = 4, .grid2Rows = 1},
            .DescriptionColumns = {"NOTE"}};
    // The descriptions come from the two tables named in Source, which are also the two
    // AuxiliaryTables, each with its key column OK_P first; panel2Width overrides the design width
    // of the list panel.
    t[7] = {.TableName = QStringLiteral("OK_P"),
            .MenuName = QStringLiteral("ОКПДТР рабочие"),
            .Title = PdtrTitle,
            .LevelNames = {"Профессия"},
            .DescriptionNames = {"Номер выпуска ЕТКС", "ОКЗ"},
            .Source = tables(QStringLiteral("OK_P_ETKC"), QStringLiteral("OK_P_OKZ")),
            .DescriptionMenu = Design,
            .Geometry = {.panel2Width = 132, .grid1Rows = 1, .grid2Rows = 2},
            .AuxiliaryTables = {{"OK_P_ETKC", {"OK_P", "ETKC"}},
                                {"OK_P_OKZ", {"OK_P", "OKZ", "OKZ_NAME"}}}};
    t[8] = {.TableName = QStringLiteral("OK_D"),
            .MenuName = QStringLiteral("ОКПДТР служащие"),
            .Title = PdtrTitle,
            .LevelNames = {"Должность"},
            .DescriptionNames = {"Категория", "ОКЗ"},
            .Source = tables(QStringLiteral("OK_D_KT"), QStringLiteral("OK_D_OKZ")),
            .DescriptionMenu = Design,
            .Geometry = {.panel2Width = 132, .grid1Rows = 1, .grid2Rows = 2},
            .AuxiliaryTables = {{"OK_D_KT", {"OK_D", "KT"}},
                                {"OK_D_OKZ", {"OK_D", "OKZ", "OKZ_NAME"}}}};
    // Besides its single NOTE description, the unit table keyed on K_O_D is listed only as an
    // auxiliary table, not as a description source.
    t[9] = {.TableName = QStringLiteral("TNVD"),
            .MenuName = QStringLiteral("ТН ВЭД СНГ"),
            .Title =
                QStringLiteral("ТОВАРНАЯ НОМЕНКЛАТУРА ВНЕШНЕЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ СОДРУЖЕСТВА "
                               "НЕЗАВИСИМЫХ ГОСУДАРСТВ"),
            .LevelNames = {"Группа", "Позиция", "Субпозиция", "Подсубпозиция"},
            .DescriptionNames = {"Примечание к коду"},
            .Source = columns(1),
            .DescriptionMenu = Design,
            .Geometry = {.grid1Rows = 4, .grid2Rows = 1},
            .DescriptionColumns = {"NOTE"},
            .AuxiliaryTables = {{"TNVD_UNIT", {"K_O_D", "UNIT"}}}};
    t[10] = {.TableName = QStringLiteral("ENAO"),
             .MenuName = QStringLiteral("ЕНАО"),
             .Title =
                 QStringLiteral("ЕДИНЫЕ НОРМЫ АМОРТИЗАЦИОННЫХ ОТЧИСЛЕНИЙ НА ПОЛНОЕ ВОССТАНОВЛЕНИЕ "
                                "ОСНОВНЫХ ФОНДОВ"),
             .LevelNames = {"Раздел", "Подраздел", "Группа"},
             .DescriptionNames = {"Примечание"},
             .Source = columns(1),
             .DescriptionMenu = Design,
             .Geometry = {.grid1Rows = 3, .grid2Rows = 1},
             .DescriptionColumns = {"PRIM"}};
    t[11] = {.TableName = QStringLiteral("TNVDR"),
             .MenuName = QStringLiteral("ТН ВЭД РФ"),
             .Title =
                 QStringLiteral("ТОВАРНАЯ НОМЕНКЛАТУРА ВНЕШНЕЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ РОССИЙСКОЙ "
                                "ФЕДЕРАЦИИ"),
             .LevelNames = {"Группа", "Позиция", "Субпозиция", "Подсубпозиция", "- Подсубпозиция",
                            "-- Подсубпозиция"},
             .DescriptionNames = {"Примечания"},
             .Source = columns(1),
             .DescriptionMenu = Design,
             .Geometry = {.grid1Rows = 6, .grid2Rows = 1},
             .DescriptionColumns = {"NOTE"},
             .AuxiliaryTables = {{"TNVDR_UNIT", {"K_O_D", "UNIT"}}}};
    t[12] = {.TableName = QStringLiteral("EKPS"),
             .MenuName = QStringLiteral("ЕКПС"),
             .Title = QStringLiteral("ЕДИНЫЙ КОДИФИКАТОР ПРЕДМЕТОВ СНАБЖЕНИЯ (Р 50.5.002-2001)"),
             .LevelNames = {"Группа", "Класс"},
             .DescriptionNames = {"Описание группировки", "Исключения", "Федеральные органы"},
             .Source = columns(3, true),
             .DescriptionMenu = Design,
             .Geometry = {.grid1Rows = 2, .grid2Rows = 3},
             .DescriptionColumns = {"INCLUDE", "EXCLUDE", "NB"}};
    // Nine levels, the most of any entry, with a list panel width set rather than left at the
    // design value.
    t[13] = {.TableName = QStringLiteral("OKPD"),
             .MenuName = QStringLiteral("ОКПД"),
             .Title = QStringLiteral(
                 "Общероссийский классификатор продукции по видам экономической деятельности"),
             .LevelNames = {"Раздел", "Подраздел", "Класс", "Подкласс", "Группа", "Подгруппа",
                            "Вид", "Категория", "Подкатегория"},
             .DescriptionNames = {"Группировка включает", "Группировка не включает"},
             .Source = columns(2),
             .DescriptionMenu = Design,
             .Geometry = {.panel2Width = 124, .grid1Rows = 9, .grid2Rows = 2},
             .DescriptionColumns = {"Include", "Exclude"}};
    return t;
}

} // namespace

const std::array<ClassifierInfo, ClassifierCount>& classifiers() {
    // A function-local static is initialised once even with concurrent first calls, so build()
    // runs a single time.
    static const std::array<ClassifierInfo, ClassifierCount> table = build();
    return table;
}

const ClassifierInfo& classifierInfo(int index) {
    // An index outside 0..13 falls back to entry 0, so -1 yields the ZEDO_VD entry rather than
    // reading out of range.
    return classifiers()[index >= 0 && index < ClassifierCount ? index : 0];
}

int ClassifierIndexOf(const QString& tableName) {
    const auto& t = classifiers();
    for (int i = 0; i < ClassifierCount; ++i) {
        // The comparison is exact and case-sensitive: "OKP" gives 2, "okp" gives -1, and "ZEDO"
        // matches only index 1, not ZEDO_VD.
        if (t[i].TableName == tableName)
            return i;
    }
    return -1;
}

} // namespace zedo
