#include "worklist/Expansion.h"

#include "core/ClassifierInfo.h"
#include "core/Query.h"
#include "core/TextFold.h"
#include "platform/Platform.h"
#include "worklist/WorkingList.h"

namespace zedo {

namespace {

using namespace classifier;

const QString CodeField = QStringLiteral("K_O_D");
const QString OrderByCode = QStringLiteral(" ORDER BY K_O_D");

// The code and its direct children: where a prefix would also reach codes of other
// branches, or would miss children whose codes do not extend the parent's.
bool SelectsChildren(int classifierIndex, int level) {
    return (classifierIndex == Okof && level == 4) || classifierIndex == Okonx ||
           (classifierIndex == Zedo && level == 5) || (classifierIndex == Enao && level == 2);
}

// The code and the children of the listed parents (ENAO sections 1 and 10, whose
// codes begin like those of the other section).
ExpansionSelection SelectWithParents(const QString& code, const QStringList& parents) {
    ExpansionSelection s;
    QStringList marks;
    for (const QString& p : parents) {
        marks << QStringLiteral("?");
        s.values << p;
    }
    s.lines << QStringLiteral(" WHERE REL_KOD IN (") + marks.join(u',') + u')'
            << QStringLiteral(" or K_O_D = ?") << OrderByCode;
    s.values << code;
    return s;
}

ExpansionSelection SelectPrefix(const QString& prefix) {
    // Backslash as escape, so that '%' and '_' in a code stay literal.
    return {{QStringLiteral(" WHERE K_O_D LIKE ? ESCAPE '\\'"), OrderByCode},
            {textfold::prefixPattern(prefix)}};
}

// An ОКВЭД section letter heads classes with codes of their own: the section and
// every code that begins with the code of one of its classes.
ExpansionSelection SelectSection(const QString& code) {
    const QString& table = classifierInfo(Okved).TableName;
    return {{QStringLiteral(" WHERE K_O_D = ? or EXISTS (SELECT 1 FROM %1 c WHERE c.REL_KOD = ?"
                            " and substr(%1.K_O_D, 1, length(c.K_O_D)) = c.K_O_D)")
                 .arg(table),
             OrderByCode},
            {code, code}};
}

void TellNothingBelow() {
    platform().beep();
    platform().message(QStringLiteral("Ниже уровней нет"));
}

} // namespace

QString ExpansionPrefix(int classifierIndex, const QString& code, int level) {
    switch (classifierIndex) {
    case Zedo:
        if (level == 1)
            return code.left(2);
        return level <= 4 ? code.left(level + 2) : code;
    case Okp:
        return code.left(level + 2);
    case Okof:
        switch (level) {
        case 1:
            return code.left(1);
        case 2:
            return code.left(3);
        case 3:
            return code.left(7);
        default:
            return code;
        }
    default:
        return code;
    }
}

ExpansionSelection SelectBelow(int classifierIndex, const QString& code, int level) {
    if (SelectsChildren(classifierIndex, level)) {
        return {
            {QStringLiteral(" WHERE REL_KOD = ?"), QStringLiteral(" or K_O_D = ?"), OrderByCode},
            {code, code}};
    }
    if (classifierIndex == Okved && level == 1)
        return SelectSection(code);
    if (classifierIndex != Enao)
        return SelectPrefix(ExpansionPrefix(classifierIndex, code, level));
    if (code == QStringLiteral("1"))
        return SelectWithParents(
            code, {QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("101")});
    if (code == QStringLiteral("10"))
        return SelectWithParents(code, {QStringLiteral("10"), QStringLiteral("1000")});
    return SelectPrefix(code);
}

namespace {

// The refusals before anything is read: OKPD above level 3, and a code on the
// deepest level.
bool expansionRefused(const WorkingList& work, int classifierIndex, int level) {
    if (classifierIndex == Okpd && level < 3) {
        platform().error(QStringLiteral("Построение списка возможно только с 3 уровня"));
        return true;
    }
    if (level >= work.DeepestLevel) {
        TellNothingBelow();
        return true;
    }
    return false;
}

// After marking or unmarking, back on the code; its row number before the rebuild
// serves should it have gone. After listing, the first row.
void returnToCode(Query& list, const QString& code, int remembered, bool keep) {
    if (!keep)
        list.first();
    else if (!list.locate(CodeField, code, false))
        list.setRecNo(remembered);
}

} // namespace

void ExpandDown(WorkingList& work, int classifierIndex, ExpandDirection direction, bool keep) {
    Query& list = work.list();
    if (list.isEmpty())
        return;
    const QString code = work.currentCode();
    const int level = int(list.fieldInt(QStringLiteral("NUM_UR")));
    if (expansionRefused(work, classifierIndex, level))
        return;
    const int remembered = list.recNo();
    work.ExpandBelow(SelectBelow(classifierIndex, code, level), direction, keep);
    returnToCode(list, code, remembered, keep);
    if (work.view())
        work.view()->ShowCurrentCode();
}

} // namespace zedo
