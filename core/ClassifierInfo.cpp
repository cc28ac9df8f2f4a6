#include "core/ClassifierInfo.h"

namespace zedo {

namespace {

using Kind = DescriptionSource::Kind;

DescriptionSource columns(int count, bool trimmed = false) {
    return {Kind::Columns, 4, count, trimmed, {}, {}};
}
DescriptionSource tables(const QString& a, const QString& b) {
    return {Kind::AuxiliaryTables, 0, 2, false, a, b};
}

const QString Design = QString::fromUtf16(DesignDescriptionMenu);
const QString PdtrTitle = QStringLiteral(
    "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОФЕССИЙ РАБОЧИХ, ДОЛЖНОСТЕЙ СЛУЖАЩИХ И ТАРИФНЫХ РАЗРЯДОВ");

std::array<ClassifierInfo, ClassifierCount> build() {
    std::array<ClassifierInfo, ClassifierCount> t;
    t[0] = {QStringLiteral("ZEDO_VD"),
            QStringLiteral("ОКДП виды деятельности"),
            QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ, "
                           "ПРОДУКЦИИ И УСЛУГ. Часть 1"),
            {"Раздел", "Подраздел", "Группа", "Подгруппа"},
            {"Описание группировки", "Исключения"},
            columns(2),
            Design,
            {-1, 4, 2},
            {"GROUP_NAME", "ISKL"},
            {}};
    t[1] = {QStringLiteral("ZEDO"),
            QStringLiteral("ОКДП продукция и услуги"),
            QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ, "
                           "ПРОДУКЦИИ И УСЛУГ. Часть 2"),
            {"Раздел", "Подраздел", "Группа", "Класс", "Подкласс", "Вид"},
            {},
            {},
            QString(),
            {-1, 6, -1},
            {},
            {}};
    t[2] = {QStringLiteral("OKP"),
            QStringLiteral("ОКП"),
            QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОДУКЦИИ (ОКП). Рег. № ОК 005-93"),
            {"Класс", "Подкласс", "Группа", "Подгруппа/вид"},
            {"Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"},
            columns(4, true),
            QStringLiteral("Примечания"),
            {-1, 4, 4},
            {"NB1", "NB2", "NB3", "NB4"},
            {}};
    t[3] = {QStringLiteral("OKONX"),
            QStringLiteral("ОКОНХ"),
            QStringLiteral("ОБЩЕСОЮЗНЫЙ КЛАССИФИКАТОР ОТРАСЛЕЙ НАРОДНОГО ХОЗЯЙСТВА"),
            {"Отрасли/подотрасли", "Группировки"},
            {"Описание группировки"},
            columns(1),
            Design,
            {-1, 2, 1},
            {"NOTE"},
            {}};
    t[4] = {QStringLiteral("OKVED"),
            QStringLiteral("ОКВЭД"),
            QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ"),
            {"Раздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид"},
            {"Описание группировки", "Исключения"},
            columns(2),
            Design,
            {-1, 6, 2},
            {"GROUP_NAME", "ISKL"},
            {}};
    t[5] = {QStringLiteral("OKOF"),
            QStringLiteral("ОКОФ"),
            QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ОСНОВНЫХ ФОНДОВ"),
            {"Раздел", "Подраздел", "Класс", "Подкласс", "Вид"},
            {"Группа амортизации", "Примечание"},
            columns(2),
            QStringLiteral("Группа амортизации"),
            {-1, 5, 2},
            {"AMRT", "PRIM"},
            {}};
    t[6] = {QStringLiteral("OKZ"),
            QStringLiteral("ОКЗ"),
            QStringLiteral("ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ЗАНЯТИЙ"),
            {"Укрупненная группа", "Подгруппа", "Составная группа", "Базовая группа"},
            {"Примечание"},
            columns(1),
            Design,
            {-1, 4, 1},
            {"NOTE"},
            {}};
    t[7] = {QStringLiteral("OK_P"),
            QStringLiteral("ОКПДТР рабочие"),
            PdtrTitle,
            {"Профессия"},
            {"Номер выпуска ЕТКС", "ОКЗ"},
            tables(QStringLiteral("OK_P_ETKC"), QStringLiteral("OK_P_OKZ")),
            Design,
            {132, 1, 2},
            {},
            {{"OK_P_ETKC", {"OK_P", "ETKC"}}, {"OK_P_OKZ", {"OK_P", "OKZ", "OKZ_NAME"}}}};
    t[8] = {QStringLiteral("OK_D"),
            QStringLiteral("ОКПДТР служащие"),
            PdtrTitle,
            {"Должность"},
            {"Категория", "ОКЗ"},
            tables(QStringLiteral("OK_D_KT"), QStringLiteral("OK_D_OKZ")),
            Design,
            {132, 1, 2},
            {},
            {{"OK_D_KT", {"OK_D", "KT"}}, {"OK_D_OKZ", {"OK_D", "OKZ", "OKZ_NAME"}}}};
    t[9] = {QStringLiteral("TNVD"),
            QStringLiteral("ТН ВЭД СНГ"),
            QStringLiteral("ТОВАРНАЯ НОМЕНКЛАТУРА ВНЕШНЕЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ СОДРУЖЕСТВА "
                           "НЕЗАВИСИМЫХ ГОСУДАРСТВ"),
            {"Группа", "Позиция", "Субпозиция", "Подсубпозиция"},
            {"Примечание к коду"},
            columns(1),
            Design,
            {-1, 4, 1},
            {"NOTE"},
            {{"TNVD_UNIT", {"K_O_D", "UNIT"}}}};
    t[10] = {QStringLiteral("ENAO"),
             QStringLiteral("ЕНАО"),
             QStringLiteral("ЕДИНЫЕ НОРМЫ АМОРТИЗАЦИОННЫХ ОТЧИСЛЕНИЙ НА ПОЛНОЕ ВОССТАНОВЛЕНИЕ "
                            "ОСНОВНЫХ ФОНДОВ"),
             {"Раздел", "Подраздел", "Группа"},
             {"Примечание"},
             columns(1),
             Design,
             {-1, 3, 1},
             {"PRIM"},
             {}};
    t[11] = {
        QStringLiteral("TNVDR"),
        QStringLiteral("ТН ВЭД РФ"),
        QStringLiteral("ТОВАРНАЯ НОМЕНКЛАТУРА ВНЕШНЕЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ РОССИЙСКОЙ "
                       "ФЕДЕРАЦИИ"),
        {"Группа", "Позиция", "Субпозиция", "Подсубпозиция", "- Подсубпозиция", "-- Подсубпозиция"},
        {"Примечания"},
        columns(1),
        Design,
        {-1, 6, 1},
        {"NOTE"},
        {{"TNVDR_UNIT", {"K_O_D", "UNIT"}}}};
    t[12] = {QStringLiteral("EKPS"),
             QStringLiteral("ЕКПС"),
             QStringLiteral("ЕДИНЫЙ КОДИФИКАТОР ПРЕДМЕТОВ СНАБЖЕНИЯ (Р 50.5.002-2001)"),
             {"Группа", "Класс"},
             {"Описание группировки", "Исключения", "Федеральные органы"},
             columns(3, true),
             Design,
             {-1, 2, 3},
             {"INCLUDE", "EXCLUDE", "NB"},
             {}};
    t[13] = {QStringLiteral("OKPD"),
             QStringLiteral("ОКПД"),
             QStringLiteral(
                 "Общероссийский классификатор продукции по видам экономической деятельности"),
             {"Раздел", "Подраздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид", "Категория",
              "Подкатегория"},
             {"Группировка включает", "Группировка не включает"},
             columns(2),
             Design,
             {124, 9, 2},
             {"Include", "Exclude"},
             {}};
    return t;
}

} // namespace

const std::array<ClassifierInfo, ClassifierCount>& classifiers() {
    static const std::array<ClassifierInfo, ClassifierCount> table = build();
    return table;
}

const ClassifierInfo& classifierInfo(int index) {
    return classifiers()[index >= 0 && index < ClassifierCount ? index : 0];
}

int findClassifier(const QString& tableName) {
    const auto& t = classifiers();
    for (int i = 0; i < ClassifierCount; ++i) {
        if (t[i].TableName == tableName)
            return i;
    }
    return -1;
}

int ClassifierIndexOf(const QString& tableName) {
    const int i = findClassifier(tableName);
    return i < 0 ? 0 : i;
}

} // namespace zedo
