#include "search/CodeSearch.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/WordQuery.h"
#include "platform/Platform.h"
#include "search/KeyboardLayout.h"
#include "search/NamesIndex.h"
#include "worklist/Expansion.h"
#include "worklist/WorkingList.h"

#include <algorithm>

namespace zedo {

namespace {

const QString CodeField = QStringLiteral("K_O_D");
const QString NotFound = QStringLiteral("Код не найден");

using namespace classifier;

} // namespace

CodeSearch::CodeSearch(WorkingList& work, Query& results, int classifierIndex)
    : m_work(work), m_results(results), m_classifierIndex(classifierIndex) {}

CodeSearch::~CodeSearch() = default;

// ---- Pure steps -------------------------------------------------------------------

QString CodeSearch::NormalizeCodeText(int classifierIndex, const QString& text) {
    if (text.contains(u' '))
        return text;
    int after = 0;
    switch (classifierIndex) {
    case ZedoVd:
    case Zedo:
    case Okved:
        after = 1;
        break;
    case Okp:
    case Okof:
        after = 2;
        break;
    default:
        return text;
    }
    // A blank at the very end would match no code.
    if (text.size() <= after)
        return text;
    return text.left(after) + u' ' + text.mid(after);
}

QString CodeSearch::SubtreePrefix(int classifierIndex, const QString& code, int level) {
    switch (classifierIndex) {
    case Zedo:
        // Sections with a digit are "1 000000"; those with A or B carry longer heads.
        if (level == 1 && !code.startsWith(u'A') && !code.startsWith(u'B'))
            return code.left(2);
        return code.left(level + 2);
    case Okp:
    case Okof:
        // The same heads as expanding down the hierarchy uses.
        return ExpansionPrefix(classifierIndex, code, level);
    default:
        return code;
    }
}

// ---- Helpers ------------------------------------------------------------------------

bool CodeSearch::ask(const QString& caption, const QString& label, QString& typed) {
    if (!askText || !askText(caption, label, typed))
        return false;
    SearchText = typed.toUpper();
    return true;
}

bool CodeSearch::askForNames(QString& typed) {
    const QString caption = QStringLiteral("Поиск по контексту");
    const QString label = QStringLiteral("Контекст:");
    if (!askNames)
        return ask(caption, label, typed);
    bool wordForms = WordForms;
    if (!askNames(caption, label, typed, wordForms))
        return false;
    WordForms = wordForms;
    SearchText = typed.toUpper();
    return true;
}

void CodeSearch::saveUndoSnapshot() {
    m_work.CollectCodeSets();
    m_work.SaveUndo();
}

void CodeSearch::takePendingFromList() {
    m_work.CollectAllCodes();
    // The rows are immutable: holding them keeps the list of this moment, whatever
    // the list becomes as codes are added.
    m_pending = m_work.list().rows();
    m_pendingFront = 0;
    m_pendingColumn = m_pending ? m_pending->columnIndex(CodeField) : -1;
    if (m_pendingColumn < 0)
        m_pending.reset();
}

int CodeSearch::pendingCount() const {
    return m_pending ? m_pending->rowCount() - m_pendingFront : 0;
}

bool CodeSearch::nextPending(QString& code) {
    if (!m_pending || m_pendingFront >= m_pending->rowCount()) {
        m_pending.reset();
        m_pendingFront = 0;
        return false;
    }
    m_lastPending = m_pending;
    m_lastPendingRow = m_pendingFront;
    code = m_pending->text(m_pendingFront++, m_pendingColumn);
    return true;
}

NamesIndex& CodeSearch::index() {
    if (m_index && m_index != m_ownIndex.get()) {
        try {
            m_index->wait();
            if (m_index->isReady())
                return *m_index;
        } catch (const DbError&) {
            // The background reading failed: read here, where a failure reaches the
            // user as any other refusal of the database does.
        }
    }
    if (!m_ownIndex) {
        Connection* connection = m_results.connection();
        if (!connection || !connection->isOpen())
            throw DbError(QStringLiteral("База данных не открыта"));
        auto own = std::make_unique<NamesIndex>();
        own->build(*connection, classifierInfo(m_classifierIndex).TableName);
        m_ownIndex = std::move(own);
    }
    m_index = m_ownIndex.get();
    return *m_ownIndex;
}

bool CodeSearch::showFound(const std::vector<int>& found) {
    const NamesIndex& names = *m_index;
    auto rows = std::make_shared<ResultSet>(QStringList{CodeField});
    for (int position : found) {
        const std::string_view code = names.codeUtf8(position);
        rows->appendValue(code.data(), int(code.size()), false);
        rows->endRow();
    }
    m_results.setRows(std::move(rows));
    if (m_results.isEmpty())
        return false;
    m_results.first();
    return true;
}

int CodeSearch::listRowOf(const QString& code) {
    const auto rows = m_work.list().rows();
    if (!rows)
        return -1;
    // The code just taken from the list as it still is: its row is known, and codes
    // are unique in a list, so no index of the whole list is needed.
    if (m_lastPending.lock() == rows && rows->text(m_lastPendingRow, m_pendingColumn) == code)
        return m_lastPendingRow;
    if (m_indexedRows.lock() != rows) {
        m_listRows.clear();
        const int column = rows->columnIndex(CodeField);
        if (column < 0)
            return -1;
        m_listRows.reserve(rows->rowCount());
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QString key = rows->text(r, column).toCaseFolded();
            // The first row wins, as a locate would find it.
            if (!m_listRows.contains(key))
                m_listRows.insert(key, r);
        }
        m_indexedRows = rows;
    }
    return m_listRows.value(code.toCaseFolded(), -1);
}

void CodeSearch::makeCurrent(int row) {
    m_work.list().setRecNo(row + 1);
    if (m_work.view())
        m_work.view()->ShowCurrentCode();
}

// ---- Steps ----------------------------------------------------------------------------

bool CodeSearch::LocateInList(const QString& code) {
    if (!m_work.list().locate(CodeField, code, false, Qt::CaseInsensitive))
        return false;
    if (m_work.view())
        m_work.view()->ShowCurrentCode();
    return true;
}

bool CodeSearch::FindCodesInClassifier(const QString& text, bool exact) {
    m_foundNames.clear();
    m_results.close();
    m_results.clear();
    if (!exact)
        return showFound(index().findInCodes(text));
    // One code: the primary key finds it at once.
    m_results.addLine(QStringLiteral("SELECT K_O_D FROM ") +
                      classifierInfo(m_classifierIndex).TableName);
    m_results.addLine(QStringLiteral(" WHERE K_O_D = ?"));
    m_results.addValue(text);
    m_results.open();
    if (m_results.isEmpty())
        return false;
    m_results.first();
    return true;
}

bool CodeSearch::FindNamesInClassifier(const QString& text, bool everywhere) {
    m_foundNames.clear();
    m_results.close();
    m_results.clear();
    NamesIndex::Filter filter;
    if (!everywhere) {
        const Query& list = m_work.list();
        const int level = int(list.fieldInt(QStringLiteral("NUM_UR")));
        const QString code = m_work.currentCode();
        const bool byParent = m_classifierIndex == Zedo || m_classifierIndex == Okp ||
                              m_classifierIndex == Okonx || m_classifierIndex == Okof;
        if (byParent && m_work.DeepestLevel == level + 1)
            // One level above the deepest: the children only.
            filter = NamesIndex::Filter::children(code);
        else if (m_classifierIndex == Okved && level == 1)
            // A section letter heads classes with codes of their own.
            filter = NamesIndex::Filter::section(code);
        else
            // The whole subtree, the code itself included.
            filter =
                NamesIndex::Filter::subtree(SubtreePrefix(m_classifierIndex, code, level), level);
    }
    if (WordForms) {
        m_words = std::make_unique<WordQuery>(text);
        m_foundNames = index().findWordsInNames(*m_words, filter);
    } else {
        m_words.reset();
        m_foundNames = index().findInNames(text, filter);
    }
    return showFound(m_foundNames);
}

bool CodeSearch::FindNamesTypedIn(const QString& typed, bool everywhere, QString& note) {
    SearchText = typed;
    if (FindNamesInClassifier(SearchText, everywhere))
        return true;
    if (!keyboard::typedInLatin(typed))
        return false;
    const QString russian = keyboard::asRussian(typed);
    if (!FindNamesInClassifier(russian, everywhere))
        return false;
    SearchText = russian;
    note = keyboard::searchedNote(russian);
    return true;
}

bool CodeSearch::FindNextInList(const QString& text) {
    QString code;
    while (nextPending(code)) {
        if (!code.contains(text))
            continue;
        // A code the list no longer holds still ends this step; the row stays.
        const int row = listRowOf(code);
        if (row >= 0)
            m_work.list().setRecNo(row + 1);
        if (m_work.view())
            m_work.view()->ShowCurrentCode();
        return true;
    }
    return false;
}

bool CodeSearch::FindNextNameInList(const QString& text) {
    if (m_foundNames.empty()) {
        // No name holds the text: the list has nothing to offer either.
        m_pending.reset();
        m_pendingFront = 0;
        return false;
    }
    QString code;
    while (nextPending(code)) {
        const int position = m_index->positionOf(code);
        if (!std::binary_search(m_foundNames.begin(), m_foundNames.end(), position))
            continue;
        if (!(m_words ? m_index->nameHasWords(position, *m_words)
                      : m_index->nameContains(position, text)))
            continue;
        const int row = listRowOf(code);
        if (row < 0)
            return false;
        makeCurrent(row);
        return true;
    }
    return false;
}

void CodeSearch::FindNextInClassifier() {
    const auto rows = m_results.rows();
    const int count = rows ? rows->rowCount() : 0;
    if (m_resultRows.lock() != rows) {
        m_resultRows = rows;
        m_nextResult = 0;
    }
    int r = m_nextResult;
    while (r < count && m_work.UnmarkedCodes().contains(rows->text(r, 0)))
        ++r;
    // The code found is looked at again by the next press: a code the list did not
    // take is offered again, a code it took is passed over in one step.
    m_nextResult = r;
    if (r == count) {
        platform().message(NotFound);
        return;
    }
    AddCodeToList(rows->text(r, 0));
    m_results.setRecNo(r + 1);
    m_results.next();
}

void CodeSearch::AddCodeToList(const QString& code) {
    WaitCursor wait;
    m_work.AddFoundCode(code);
    LocateInList(code);
}

// ---- Commands -------------------------------------------------------------------------

void CodeSearch::MFindClick() {
    saveUndoSnapshot();
    QString typed;
    if (!ask(QStringLiteral("Поиск кода"), QStringLiteral("Код:"), typed))
        return;
    SearchMode = 0;
    // The classifier's blank is inserted first; a classifier whose codes are written
    // without it (ОКВЭД2: "01.11") is then searched with the code as typed.
    const QString asTyped = SearchText;
    QStringList candidates{NormalizeCodeText(m_classifierIndex, asTyped)};
    if (candidates.first() != asTyped)
        candidates << asTyped;
    for (const QString& text : std::as_const(candidates)) {
        SearchText = text;
        if (LocateInList(SearchText))
            return;
        if (FindCodesInClassifier(SearchText, true)) {
            // The code as the classifier spells it, so that the set matches the list exactly.
            AddCodeToList(m_results.fieldText(0));
            return;
        }
    }
    SearchText = NormalizeCodeText(m_classifierIndex, asTyped);
    platform().message(NotFound);
}

void CodeSearch::MContextClick() {
    saveUndoSnapshot();
    QString typed;
    if (!ask(QStringLiteral("Поиск части кода"), QStringLiteral("Контекст:"), typed))
        return;
    WaitCursor wait;
    SearchMode = 1;
    const bool found = FindCodesInClassifier(SearchText, false);
    takePendingFromList();
    if (FindNextInList(SearchText))
        return;
    if (found)
        FindNextInClassifier();
    else
        platform().message(NotFound);
}

void CodeSearch::FindInNames(bool everywhere) {
    saveUndoSnapshot();
    QString typed;
    if (!askForNames(typed))
        return;
    SearchMode = 2;
    Query& list = m_work.list();
    const QString notFound = QStringLiteral("Контекст не найден");
    if (!everywhere) {
        // Nothing lies below an empty list.
        if (list.isEmpty()) {
            platform().message(notFound);
            return;
        }
        if (list.fieldInt(QStringLiteral("NUM_UR")) == m_work.DeepestLevel) {
            platform().message(QStringLiteral("Это последний уровень"));
            return;
        }
    }
    WaitCursor wait;
    const Query::Bookmark remembered = list.bookmark();
    QString note;
    const bool found = FindNamesTypedIn(typed, everywhere, note);
    takePendingFromList();
    list.first();
    if (!FindNextNameInList(SearchText)) {
        if (!found) {
            list.gotoBookmark(remembered);
            platform().message(notFound);
            return;
        }
        FindNextInClassifier();
    }
    // After the code is shown: showing it writes the status line itself.
    if (!note.isEmpty() && tellSearched)
        tellSearched(note);
}

void CodeSearch::MFContClick() {
    if (SearchMode == 0)
        return;
    WaitCursor wait;
    if (SearchMode == -1) {
        platform().message(NotFound);
        return;
    }
    const bool inList =
        SearchMode == 1 ? FindNextInList(SearchText) : FindNextNameInList(SearchText);
    if (!inList)
        FindNextInClassifier();
}

void CodeSearch::ResetSearch() {
    SearchMode = -1;
    m_pending.reset();
    m_pendingFront = 0;
    if (m_results.isOpen())
        m_results.last();
}

} // namespace zedo
