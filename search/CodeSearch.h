#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zedo {

class NamesIndex;
class Query;
class ResultSet;
class WordQuery;
class WorkingList;

// The quick searches of the main window: a code, a fragment of a code, a text in the
// grouping names (everywhere or below the current code), and F3 to go on. A search
// first walks the codes of the working list, then adds the matching classifier codes
// not yet listed one by one, unmarked. Every value reaches the database bound, and
// the user's text is matched literally.
class CodeSearch {
public:
    // results: the search result query on the classifier connection.
    CodeSearch(WorkingList& work, Query& results, int classifierIndex);
    ~CodeSearch();

    // The classifier's codes and names in memory (not owned), possibly still being
    // built. Without one, the first search builds its own on the results' connection.
    void setNamesIndex(NamesIndex* index) { m_index = index; }

    // Asks the user for the text: caption ("Поиск кода" / "Поиск части кода" /
    // "Поиск по контексту"), label ("Код:" / "Контекст:"); returns false when cancelled.
    std::function<bool(const QString& caption, const QString& label, QString& typed)> askText;
    // Asks for the text of a names search together with the choice of words in any
    // form (WordForms in, the user's choice out). Without it askText asks.
    std::function<bool(const QString& caption, const QString& label, QString& typed,
                       bool& wordForms)>
        askNames;
    // Tells what a names search found codes for when it is not the text typed: the
    // text typed with the Latin layout, searched as the Russian one gives it.
    std::function<void(const QString& note)> tellSearched;

    // Names searches look for the words of the text in any form and order.
    bool WordForms = false;

    // The text of the last search: upper case for code searches, as typed for names.
    QString SearchText;
    // What F3 continues: 0 nothing, 1 a code fragment, 2 names, -1 abandoned.
    int SearchMode = 0;

    // ---- Commands ----------------------------------------------------------------
    void MFindClick();
    void MContextClick();
    void FindInNames(bool everywhere);
    void MFContClick();
    void ResetSearch();

    // ---- Steps -------------------------------------------------------------------
    // A code typed without a blank gets the blank its classifier's codes carry.
    static QString NormalizeCodeText(int classifierIndex, const QString& text);
    // The head shared by every code below this one.
    static QString SubtreePrefix(int classifierIndex, const QString& code, int level);

    bool LocateInList(const QString& code);
    bool FindCodesInClassifier(const QString& text, bool exact);
    bool FindNamesInClassifier(const QString& text, bool everywhere);
    bool FindNextInList(const QString& text);
    bool FindNextNameInList(const QString& text);
    void FindNextInClassifier();
    void AddCodeToList(const QString& code);

    // List codes the current search has not visited yet.
    int pendingCount() const;

private:
    bool ask(const QString& caption, const QString& label, QString& typed);
    bool askForNames(QString& typed);
    // The names search of the text, or of the text as the Russian layout gives it
    // when that alone finds codes (`note` then says so); SearchText becomes the
    // text searched.
    bool FindNamesTypedIn(const QString& typed, bool everywhere, QString& note);
    void saveUndoSnapshot();
    void takePendingFromList();
    bool nextPending(QString& code);
    // Row of the code in the list (letter case ignored), -1 when absent.
    int listRowOf(const QString& code);
    void makeCurrent(int row);
    NamesIndex& index();
    // The found rows of the index become the result rows F3 walks.
    bool showFound(const std::vector<int>& found);

    WorkingList& m_work;
    Query& m_results;
    const int m_classifierIndex;

    NamesIndex* m_index = nullptr;
    std::unique_ptr<NamesIndex> m_ownIndex;
    // The list's rows when the search began, walked from the front so that a run of
    // F3 presses visits the list once.
    std::shared_ptr<const ResultSet> m_pending;
    int m_pendingColumn = 0;
    int m_pendingFront = 0;
    // Index rows of the last names search, ascending: a list code is one of the
    // results when its row is among them.
    std::vector<int> m_foundNames;
    // The words of the last names search in any form; null for a literal search.
    std::unique_ptr<WordQuery> m_words;
    // Rows of the list by folded code, rebuilt only when the list is reopened.
    QHash<QString, int> m_listRows;
    // The list rows and row the last pending code came from.
    std::weak_ptr<const ResultSet> m_lastPending;
    int m_lastPendingRow = -1;
    std::weak_ptr<const ResultSet> m_indexedRows;
    // The result row F3 looks at first: every row before it was found in the list
    // already, so a run of presses walks the results once. Counts in m_resultRows
    // only; other rows start again at 0.
    int m_nextResult = 0;
    std::weak_ptr<const ResultSet> m_resultRows;
};

} // namespace zedo
