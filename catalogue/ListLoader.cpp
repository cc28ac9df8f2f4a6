/*
 * Loads a saved list file into the working list. ReadListFile checks the file and fills
 * ListUnselect and ListSelect. dropMissingCodes then takes out of those two sets the codes the
 * open classifier lacks. LoadListFile runs both steps in that order and hands the sets to the
 * TOperation member to combine with the working list. The two sets stay in place afterwards for
 * viewing.
 */
#include "catalogue/ListLoader.h"

#include "catalogue/ListFile.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "platform/Platform.h"
#include "worklist/MissingCodes.h"
#include "worklist/WorkingList.h"

#include <QFileInfo>

namespace zedo {

ListLoader::ListLoader(WorkingList& work) : m_work(work) {}

// The Base comparison with keyword is case-sensitive. On any refusal the user is told and the sets
// of the previous list stay as they were.
bool ListLoader::ReadListFile(const QString& path, const QString& keyword) {
    QString error;
    const ListFile::Contents contents = ListFile::read(path, keyword, &error);
    if (!contents.readable) {
        platform().error(QStringLiteral("Список не прочитан из файла %1:\n%2").arg(path, error));
        return false;
    }
    // Applying a part of a list and saving it afterwards would lose the rest for good.
    if (!contents.damage.isEmpty()) {
        platform().error(QStringLiteral("Файл списка %1 поврежден: %2.\r\nСписок не загружен.")
                             .arg(path, contents.damage));
        return false;
    }
    // A list of another classifier names codes this one does not have: it is
    // refused whole rather than applied as an empty list.
    if (!contents.baseMatches) {
        platform().message(
            QStringLiteral("Список %1 составлен для классификатора %2, а открыт %3.\r\n"
                           "Список не загружен.")
                .arg(QFileInfo(path).fileName(),
                     contents.Base.isEmpty() ? QStringLiteral("(не указан)") : contents.Base,
                     keyword));
        return false;
    }
    // The sets are replaced only after every check has passed, so a refused file never leaves a
    // mixture of old and new sets.
    ListUnselect = contents.Unselect;
    ListSelect = contents.Select;
    return true;
}

CodeSet ListLoader::MergeListSets() const {
    CodeSet all = ListUnselect;
    all.append(ListSelect);
    return all;
}

bool ListLoader::dropMissingCodes(const QString& path, const QString& keyword) {
    Connection* db = m_work.list().connection();
    // An unopened database throws rather than returning false, so callers of LoadListFile must be
    // ready for DbError.
    if (!db || !db->isOpen())
        throw DbError(QStringLiteral("База данных не открыта"));
    const CodeSet all = MergeListSets();
    const QStringList missing = MissingCodes::of(*db, m_work.tableName(), all);
    if (missing.isEmpty())
        return true;
    const int total = MissingCodes::distinctCount(all);
    platform().messageWithDetails(
        MissingCodes::message(QStringLiteral("списка ") + QFileInfo(path).fileName(), keyword,
                              missing, total),
        MissingCodes::details(missing));
    // total counts distinct codes. For example, with 10 distinct codes of which 10 are missing,
    // nothing is loaded; with 3 missing, those 3 leave both sets and 7 are loaded.
    if (missing.size() >= total)
        return false;
    MissingCodes::removeFrom(ListUnselect, missing);
    MissingCodes::removeFrom(ListSelect, missing);
    return true;
}

ListLoader::Outcome ListLoader::LoadListFile(const QString& path, const QString& keyword,
                                             Mode mode) {
    // The order matters, because dropMissingCodes works on the sets that ReadListFile has just
    // filled.
    if (!ReadListFile(path, keyword) || !dropMissingCodes(path, keyword))
        return Outcome::NotLoaded;
    WaitCursor wait;
    TOperation::Combine combine = &TOperation::Replace;
    // Replace and Add keep the split between marked and unmarked codes. Cross and Exclude take
    // every code as unmarked, with no marks.
    switch (mode) {
    case Mode::Replace:
    case Mode::Add:
        m_operation.SetIncomingCodes(ListUnselect);
        m_operation.SetIncomingMarked(ListSelect);
        combine = mode == Mode::Replace ? &TOperation::Replace : &TOperation::Add;
        break;
    case Mode::Cross:
    case Mode::Exclude:
        m_operation.SetIncomingCodes(MergeListSets());
        m_operation.SetIncomingMarked(CodeSet());
        combine = mode == Mode::Cross ? &TOperation::Cross : &TOperation::Exclude;
        break;
    }
    // When Combine returns false the operation would leave nothing, and the working list is kept
    // as it was.
    return m_work.Combine(m_operation, combine) ? Outcome::Loaded : Outcome::EmptyResult;
}

} // namespace zedo
