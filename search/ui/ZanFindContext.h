#pragma once

#include "search/ContextSearch.h"
#include "worklist/CodeSet.h"
#include "worklist/ZanOperate.h"

#include <QDialog>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QShowEvent;
class QTableView;

namespace zedo {

class FoundCodesModel;
class Query;
class WorkingList;

// The context search: finds the codes whose names or descriptions contain a text,
// shows them, and combines them with the working list (replace, union,
// intersection, exclusion) or writes them to a list file. Created once by the main
// window and shown modally; FormActivate runs before every showing.
class TContextFinding : public QDialog {
    Q_OBJECT
public:
    // Writes a list file with its catalogue entry (the main window's SaveCodeList).
    using SaveCodeList = std::function<void(const CodeSet& unmarked, const CodeSet& marked,
                                            int codeCount, int markedCount)>;

    // query: a scratch query on the classifier connection, free while the dialog is open.
    TContextFinding(WorkingList& work, Query& query, int classifierIndex, SaveCodeList saveCodeList,
                    QWidget* parent = nullptr);
    ~TContextFinding() override;
    // The classifier's words in memory (not owned), read while the window started.
    void setNamesIndex(NamesIndex* index) { m_search.setNamesIndex(index); }

    // Set by the main window before each showing: true searches the whole
    // classifier, false only the unmarked codes of the working list.
    bool WholeClassifier = true;

    // Resets the regions, the found list and the commands for a new showing.
    void FormActivate();

    // ---- Components ------------------------------------------------------------
    QMenuBar* MainMenu = nullptr;
    QMenu* MFRegion = nullptr;
    QAction *MSRGroup, *MSRDescription, *MSRExcl, *MSRIncl, *MSRPost;
    QMenu* MFMethod = nullptr;
    QAction *MFOb, *MFPer;
    QMenu* MFExec = nullptr;
    QAction *MFRepl, *MFAdd, *MFCross, *MFExcl, *MFSave;
    QAction* MFExit = nullptr;
    QLineEdit* ContextString = nullptr;
    QPushButton* BSearch = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QTableView* DList = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    // "слова в любой форме": the main window sets it from the classifier's setting
    // before each showing and remembers it afterwards.
    QCheckBox* WordForms = nullptr;
    // What the last search looked for when not the text typed (the Russian layout).
    QLabel* SearchedNote = nullptr;

    FoundCodesModel* foundModel() const { return m_found; }
    int CheckedRegionCount() const;

    // ---- Handlers ----------------------------------------------------------------
    void ContextStringKeyUp();
    void RegionClick(ContextSearch::Region region);
    void BSearchClick();
    void MFReplClick();
    void MFAddClick();
    void MFCrossClick();
    void MFExclClick();
    void MFSaveClick();
    void MFExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using Combine = TOperation::Combine;

    void createMenu();
    void createComponents();
    QAction* command(QMenu* menu, const QString& name, const QString& caption,
                     void (TContextFinding::*handler)());
    QAction* regionItem(ContextSearch::Region region, const QString& name, const QString& caption);
    void showFound(QStringList codes);
    // The found codes for the text, or for the text on the Russian layout when that
    // alone finds some (then SearchedNote says so).
    QStringList findCodes(const QString& text, const ContextSearch::Regions& checked,
                          QString& note);
    // Sizes that follow the font: the edit, the rows and the columns of DList.
    void fitToFont();
    void fitColumns();
    // The dialog grows at once to what its parts now need, so nothing is cut.
    void growToContent();
    void ApplyFoundCodes(Combine combine);
    void BuildFoundCodes();
    void FinishCommand();
    // DList emptied, its count 0 and the Execute menu off.
    void ClearFound();
    // The dialog closes after a non-empty result; otherwise the user is told.
    void CloseOrTellEmpty();

    WorkingList& m_work;
    ContextSearch m_search;
    const int m_classifierIndex;
    SaveCodeList m_saveCodeList;
    FoundCodesModel* m_found = nullptr;
    std::array<QAction*, ContextSearch::RegionCount> m_regions{};

    // The items of DList, built just before an Execute command.
    CodeSet FoundCodes;
    TOperation Operation;
    // True when the last Execute command left a non-empty list: the dialog closes.
    bool ResultNotEmpty = false;
};

} // namespace zedo
