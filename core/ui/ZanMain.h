#pragma once

#include "core/ClassifierExtent.h"
#include "core/ClassifierInfo.h"
#include "core/Configuration.h"
#include "core/Session.h"
#include "core/ViewOptions.h"
#include "details/TreeCodeList.h"
#include "worklist/WorkingList.h"

#include <QMainWindow>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QModelIndex;
class QMouseEvent;
class QProgressBar;
class QSplitter;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

class MainWindowProbe;

namespace zedo {

class CatalogueStore;
class ClassifierLock;
class CodeSearch;
class CodeSet;
class LevelChain;
class HierarchyTreeModel;
class NamesIndex;
class NamesPanelModel;
class NamesPanelView;
class SettingsStore;
class TContextFinding;
class TListCatalog;
class TReportClass;
class THelpWindow;
class TTextView;
class WorkingListModel;

// The main window. It owns the session (the open classifier, both connections and
// every query, the folders and the options) and the working list on it, and shows
// them. Its handlers are spread over files by subsystem (ZanMain*.cpp).
class TZanForm : public QMainWindow, private WorkingListView {
    Q_OBJECT
public:
    // Opens `table`, or the classifier of the last run when it is empty.
    explicit TZanForm(QString table = {}, QWidget* parent = nullptr);
    ~TZanForm() override;

    // True when start-up found no usable classifier database: the program ends
    // without showing the window and without asking to save.
    bool terminated() const { return m_terminated; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window tests look inside through it (tests/support).
    friend class ::MainWindowProbe;

    // Appends an error nobody caught to Error.log.
    void LogException(const QString& message);

    // ---- Window state -------------------------------------------------------------
    // The session's state is in m_session; the list, its marks, its code sets, undo
    // and the level state live in `work`.
    bool FirstActivation = false;
    int CurrentLevelRow = 0;
    bool TreeBuilding = true; // the tree is hidden at start
    std::array<bool, 5> TextWindowOpened{};

    // ---- Layout ----------------------------------------------------------------
    QToolBar* ToolBar1 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* StatusBar1 = nullptr;
    std::array<QLabel*, 3> StatusPanels{};
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* RxClock1 = nullptr;
    QSplitter* RxSplitter5 = nullptr; // list panel | working area
    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QTableView* RxDBGrid1 = nullptr;
    WorkingListModel* DataSource1 = nullptr;
    QFrame* Panel1 = nullptr;
    QSplitter* RxSplitter3 = nullptr; // level grid / description grid / lower part
    QTableWidget* StringGrid1 = nullptr;
    QTableWidget* StringGrid2 = nullptr;
    QSplitter* RxSplitterTree = nullptr; // tree | names panel
    QGroupBox* GBTree = nullptr;
    QTreeView* TreeView1 = nullptr;
    HierarchyTreeModel* TreeModel = nullptr; // created at the first build
    QGroupBox* GroupBox2 = nullptr;
    NamesPanelView* RichEdit1 = nullptr;
    QTextEdit* OleContainer1 = nullptr;
    std::array<TTextView*, 5> TextViews{};
    THelpWindow* HelpWindow = nullptr;
    NamesPanelModel* NamesPanel = nullptr;
    TContextFinding* ContextFinding = nullptr; // created once, shown modally
    TReportClass* ReportClass = nullptr;       // created once, shown modally
    TListCatalog* ListCatalog = nullptr;       // created once, shown modally

    WorkingList& work() { return *m_work; }
    // The quick searches and their state (text, mode, pending codes).
    CodeSearch& search() { return *m_search; }
    const LevelChain& levelChain() const { return *m_chain; }
    // The catalogue of saved lists and reports.
    CatalogueStore& catalogue() { return *m_catalogue; }

    // ---- Menu and commands -----------------------------------------------------
    QAction *MReturn, *MWord, *MRSave;
    QMenu *MAction, *MReport, *MList, *MView, *MHelp;
    QAction *MFind, *MContext, *MGNFind, *MGNIFind, *MFCont, *MSearch, *MSearchC;
    QAction *MDel, *MSDel, *MUDel, *MASel, *MNSel, *MISel;
    QAction *MGDown, *MGUp, *MGTop, *MAllDownSel, *MAllDownUn, *MAllDownCodes, *MUndo, *MExit;
    QAction* MClassifier; // "Другой классификатор…"
    QAction *MReportForm, *MReportCatalog, *MLSave, *MLLoad;
    QAction *MVI, *MVO, *MVE, *MTreeView, *MOptions, *MFont;
    QAction *MContent, *MKeyboard, *MDoc, *MAbout;
    QAction *TBPrint, *TBClip; // tool buttons without a menu item
    // The tool button of a command by its name ("TBFind"), or null.
    QToolButton* toolButton(const QString& name) const;

    bool catalogueOpen() const;
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text) override;
    // Pixels at 96 dpi to pixels on this screen.
    int px(int designPixels) const;

    // ---- Options and view (configuration) --------------------------------------
    void ApplyOptions();
    void SetNamesQuickMode(bool on);
    void SetUndoEnabled(bool on);
    void SetReportAllCodes(bool on);
    void ApplyFont(const QFont& font);
    // What the window shows now, as the options dialog offers it.
    ViewOptions currentViewOptions() const;
    // Sizes columns, rows, the list panel and the status line from the fonts and
    // from the longest texts the open classifier can show (ZanMainSizes.cpp).
    void FitSizesToContent();
    // The help window shows the file, or the user is told it is missing.
    void openHelp(const QString& path);
    // One of the program's help pages (0 contents, 1 keyboard, …).
    void openHelpTopic(int topic);

    // ---- Working list ---------------------------------------------------------------
    void GoNextLevel();
    void GoPriorLevel();
    void OpenTopLevel();
    void ToggleMark(bool advance);
    void MarkRange();
    void ResetSearch();
    void DeleteCurrentCode();
    void TBSelectClick();
    void TBUnselectClick();
    void TBReverseClick();

    // ---- Searches (ZanMainSearch.cpp) -------------------------------------------------
    void createSearch();
    void showContextSearch(const QString& caption, bool wholeClassifier);

    // ---- Saved lists and the catalogue (ZanMainLists.cpp, ZanMainCatalogue.cpp) --------
    // Asks for the file and the comment, writes the list file and registers it.
    void SaveCodeList(const CodeSet& unmarked, const CodeSet& marked, int codeCount,
                      int markedCount);
    // The folder of the open classifier's database: where saving starts.
    QString listStartFolder() const;
    // The catalogue window (ListCatalog), created once the classifier is open.
    void createCatalogueWindow();
    void watchCatalogueWaits();
    void showCatalogue(const QString& caption, bool lists);

    // ---- Reports (ZanMainReports.cpp: the settings dialog; ZanMainReportView.cpp:
    // the report view, printing and the clipboard) ---------------------------------------
    // The report settings dialog (ReportClass), created once the classifier is open.
    void createReportDialog();
    // In the report view the document takes the place of the usual panels.
    void ShowReportView();
    bool reportViewShown() const;
    // Shows a report document (RTF) in the report view, as the catalogue window
    // opens one; false, the user told why and the view unchanged, when unreadable.
    bool OpenReportFile(const QString& path);
    // Reads the report document into the view; false when it was not (told) or the
    // user stopped the reading.
    bool showReportDocument(const QString& path);
    // Shows or hides the text windows the user had opened.
    void ShowTextWindows(bool visible);
    void CopyTextToClipboard(const QString& text);

    // ---- Panels (WorkingListView) -----------------------------------------------------
    void ShowLevelChain() override;
    void FillNamesPanel() override;
    void ShowCurrentCode() override;
    void setUndoCommandEnabled(bool enabled) override;
    void marksChanged() override;
    void focusGrid() override;
    void RemoveNameLines(const QString& code) override;
    void ScrollNamesPanel(const QString& code);
    void ArrangeHierarchyPanel();
    void SetLevelNames();
    void UpdateLevelCommands();
    void ShowLevelText(int row);
    void ShowDescriptionText(int n);

    // ---- Hierarchy tree (ZanMainTree.cpp) ---------------------------------------------
    void BuildTree();
    // The description texts of the current code (ZanMainDetails.cpp), then the open
    // text windows follow it.
    void FillDescriptionPanel();
    // The additional unit of measure of the current code in status panel 2.
    void ShowAdditionalUnits();

private slots:
    void MFindClick();
    void MContextClick();
    void MGNFindClick();
    void MGNIFindClick();
    void MFContClick();
    void MSearchClick();
    void MSearchCClick();
    void MDelClick();
    void MSDelClick();
    void MUDelClick();
    void MASelClick();
    void MNSelClick();
    void MISelClick();
    void MGDownClick();
    void MGUpClick();
    void MGTopClick();
    void MAllDownSelClick();
    void MAllDownUnClick();
    void MAllDownCodesClick();
    void MUndoClick();
    void MExitClick();
    void MClassifierClick();
    void MReportFormClick();
    void MReportCatalogClick();
    void MLSaveClick();
    void MLLoadClick();
    void MVIClick();
    void MVOClick();
    void MVEClick();
    void MTreeViewClick();
    void MOptionsClick();
    void MFontClick();
    void MContentClick();
    void MKeyboardClick();
    void MDocClick();
    void MAboutClick();
    void MReturnClick();
    void MWordClick();
    void MRSaveClick();
    void TBPrintClick();
    void TBClipClick();

private:
    // Layout (ZanMainLayout.cpp).
    void createComponents();
    void createCommands();
    void createToolBar();
    void createStatusLine();
    // The list panel | the code's panels | the report view, in RxSplitter5.
    void createWorkingArea();
    void createListPanel();
    void createCodePanel();
    void createTreeAndNames();
    void createReportPanel();
    QAction* command(const QString& name, const QString& caption, int icon,
                     void (TZanForm::*handler)());
    QAction* toggleCommand(const QString& name, const QString& caption,
                           void (TZanForm::*handler)());

    // Life cycle (ZanMain.cpp).
    // Start-up: the text windows, the installation's settings and the classifier of
    // this run; a classifier that cannot be opened or read ends the program.
    void FormCreate();
    void createTextWindows();
    // Settings, catalogue and the choice of classifier with its saved sets.
    ClassifierChoice loadInstallation();
    // False when another running copy holds the classifier (the user told); the run
    // holds it until it ends (ZanMainClassifier.cpp).
    bool lockClassifier();
    // False when the database does not open (the user told).
    bool openClassifier();
    // The searches, dialogs, panels and the first list of the open classifier; false
    // (logged, the user told) when its rows cannot be read.
    bool showClassifier(const ClassifierChoice& choice);
    // Title, levels, extent and the panels and menus the classifier has.
    void fitToClassifier();
    void showEdition();
    void readyForFirstActivation();
    // Start-up failed: the program ends without showing the window.
    void endProgram();
    void FormActivate();
    void FormResize();
    bool FormClose(); // false when the user cancelled or the state could not be written
    // The exit question was answered: the other windows close with this one.
    void closeOtherWindows();
    void LoadProgramSettings(Configuration& config);
    // The list saved at the last exit, or the top level.
    void RestoreSavedList(const ClassifierChoice& choice);
    void SetupDescriptionMenu();
    void syncGridToQuery();

    // The list grid's keys and mouse (ZanMainGrid.cpp).
    bool filterEvent(QObject* watched, QEvent* event);
    // The names panel changed height: quick mode refills it once the layout settles.
    void namesPanelResized();
    // Each true when the event was taken and the grid must not see it.
    bool gridKeyEvent(QEvent* event);
    bool gridKeyPress(QKeyEvent* key);
    bool gridMouseEvent(QEvent* event);
    void RxDBGrid1KeyDown(QKeyEvent* event);
    void RxDBGrid1KeyUp(QKeyEvent* event);
    void RxDBGrid1MouseDown(QMouseEvent* event);
    void RxDBGrid1DblClick();
    void RxDBGrid1CellClick();

    void StringGrid1SelectCell(int column, int row);
    void StringGrid2SelectCell(int column, int row);
    void openTextWindow(int n, const QWidget* source);
    void createPanels();
    void applyPanelHeights();
    void fitListGrid();
    void fitLevelGrids();
    void fitStatusLine();
    void createTreeModel();
    void fitTreeWidth();
    void TreeView1Expanded(const QModelIndex& index);
    void TreeView1Collapsed(const QModelIndex& index);
    void TreeView1Change(const QModelIndex& index);
    void forgetTreeChoice();

    // Declared first: everything below reads its connections and queries.
    Session m_session;
    QString m_requestedTable; // from the command line; empty for the last classifier
    std::unique_ptr<ClassifierLock> m_lock;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<WorkingList> m_work;
    std::unique_ptr<LevelChain> m_chain;
    // Read in the background once the classifier opens; outlives the search using it.
    std::unique_ptr<NamesIndex> m_namesIndex;
    std::unique_ptr<CodeSearch> m_search;
    std::unique_ptr<CatalogueStore> m_catalogue;
    TreeCodeList m_treeList; // the list the tree makes, for undo
    int m_namesCaretLine = 0;
    ClassifierExtent m_extent; // read once at start-up
    int m_grid1Height = 154;
    int m_grid2Height = 54;
    QTimer* m_clockTimer = nullptr;
    // Why the list saved at the last exit stays as it is in this run and is not
    // replaced at exit; empty when it may be.
    QString m_savedListKept;
    bool m_terminated = false;
    bool m_closing = false;
    bool m_syncing = false;
    bool m_namesRefillQueued = false;
};

} // namespace zedo
