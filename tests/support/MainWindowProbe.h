/*
 * Gives window tests named access to the main form's private widgets, menus, actions, session and
 * handlers. It holds a reference to the form and forwards each call to the member of the same
 * name. A probe is built on the spot through inside(), and it must not outlive the form. The
 * pointers and references it returns point into the form itself, so a test that writes through
 * them changes the window's real state. The free helpers at the end read the codes and marks that
 * the window's list query holds.
 */
#pragma once

#include "core/ui/ZanMain.h"
#include "details/ui/NamesPanelView.h"
#include "search/NamesIndex.h"

#include <array>
#include <memory>

// The window tests' only way into the main window's private state: the widgets,
// commands, session and handlers they drive and check. Made for the moment it is
// used: inside(form).RxDBGrid1().
class MainWindowProbe {
public:
    // Stores only a reference, so copying a probe never copies the form.
    explicit MainWindowProbe(zedo::TZanForm& form) : f(form) {}

    // ---- State ---------------------------------------------------------------------
    zedo::Session& session() const { return f.m_session; }
    // The address of the session's own query, so rows read through it are the ones the window
    // currently shows.
    zedo::Query* ADOQuery1() const { return &f.m_session.ADOQuery1; }
    zedo::WorkingList& work() const { return f.work(); }
    zedo::CodeSearch& search() const { return f.search(); }
    const zedo::LevelChain& levelChain() const { return f.levelChain(); }
    zedo::CatalogueStore& catalogue() const { return f.catalogue(); }
    bool catalogueOpen() const { return f.catalogueOpen(); }
    bool reportViewShown() const { return f.reportViewShown(); }
    QString statusText(int panel) const { return f.statusText(panel); }
    // The index of names is read in the background once the classifier opens.
    void waitForNamesIndex() const { f.m_namesIndex->wait(); }

    // ---- Widgets and the window's own state ---------------------------------------------
    QToolBar* ToolBar1() const { return f.ToolBar1; }
    QFrame* Panel1() const { return f.Panel1; }
    QFrame* Panel2() const { return f.Panel2; }
    QFrame* Panel3() const { return f.Panel3; }
    QFrame* StatusBar1() const { return f.StatusBar1; }
    // A reference to the form's own array, so replacing a slot replaces the form's label pointer.
    std::array<QLabel*, 3>& StatusPanels() const { return f.StatusPanels; }
    QProgressBar* ProgressBar1() const { return f.ProgressBar1; }
    QLabel* RxClock1() const { return f.RxClock1; }
    QGroupBox* GroupBox1() const { return f.GroupBox1; }
    QTableView* RxDBGrid1() const { return f.RxDBGrid1; }
    QTableWidget* StringGrid1() const { return f.StringGrid1; }
    QTableWidget* StringGrid2() const { return f.StringGrid2; }
    QGroupBox* GBTree() const { return f.GBTree; }
    QTreeView* TreeView1() const { return f.TreeView1; }
    zedo::HierarchyTreeModel* TreeModel() const { return f.TreeModel; }
    QGroupBox* GroupBox2() const { return f.GroupBox2; }
    zedo::NamesPanelView* RichEdit1() const { return f.RichEdit1; }
    QTextEdit* OleContainer1() const { return f.OleContainer1; }
    std::array<zedo::TTextView*, 5>& TextViews() const { return f.TextViews; }
    zedo::THelpWindow* HelpWindow() const { return f.HelpWindow; }
    zedo::NamesPanelModel* NamesPanel() const { return f.NamesPanel; }
    zedo::TContextFinding* ContextFinding() const { return f.ContextFinding; }
    zedo::TReportClass* ReportClass() const { return f.ReportClass; }
    // Returned by reference, so a test can change the flag that the form itself reads.
    bool& FirstActivation() const { return f.FirstActivation; }
    // The form's own array of five flags; writes go straight into the window.
    std::array<bool, 5>& TextWindowOpened() const { return f.TextWindowOpened; }

    // ---- Commands ----------------------------------------------------------------------
    QMenu* MAction() const { return f.MAction; }
    QMenu* MReport() const { return f.MReport; }
    QMenu* MList() const { return f.MList; }
    QMenu* MView() const { return f.MView; }
    QMenu* MHelp() const { return f.MHelp; }
    QAction* MReturn() const { return f.MReturn; }
    QAction* MWord() const { return f.MWord; }
    QAction* MRSave() const { return f.MRSave; }
    QAction* MFind() const { return f.MFind; }
    QAction* MFCont() const { return f.MFCont; }
    QAction* MSearch() const { return f.MSearch; }
    QAction* MSearchC() const { return f.MSearchC; }
    QAction* MGDown() const { return f.MGDown; }
    QAction* MGUp() const { return f.MGUp; }
    QAction* MGTop() const { return f.MGTop; }
    QAction* MAllDownCodes() const { return f.MAllDownCodes; }
    QAction* MUndo() const { return f.MUndo; }
    QAction* MClassifier() const { return f.MClassifier; }
    QAction* MReportForm() const { return f.MReportForm; }
    QAction* MVI() const { return f.MVI; }
    QAction* MVO() const { return f.MVO; }
    QAction* MVE() const { return f.MVE; }
    QAction* MTreeView() const { return f.MTreeView; }
    QAction* MOptions() const { return f.MOptions; }
    QAction* MFont() const { return f.MFont; }
    QAction* MContent() const { return f.MContent; }
    QAction* MKeyboard() const { return f.MKeyboard; }
    QAction* MDoc() const { return f.MDoc; }
    QAction* MAbout() const { return f.MAbout; }
    QAction* TBPrint() const { return f.TBPrint; }
    QAction* TBClip() const { return f.TBClip; }
    QToolButton* toolButton(const QString& name) const { return f.toolButton(name); }

    // ---- Handlers run directly --------------------------------------------------------
    void MLSaveClick() const { f.MLSaveClick(); }
    // These run the form's handlers by direct call, without triggering the menu action or tool
    // button that normally starts them.
    void MLLoadClick() const { f.MLLoadClick(); }
    void MReportCatalogClick() const { f.MReportCatalogClick(); }
    void MUndoClick() const { f.MUndoClick(); }
    void MReturnClick() const { f.MReturnClick(); }
    void MRSaveClick() const { f.MRSaveClick(); }
    void MGDownClick() const { f.MGDownClick(); }
    void FillNamesPanel() const { f.FillNamesPanel(); }
    bool OpenReportFile(const QString& path) const { return f.OpenReportFile(path); }
    void ShowTextWindows(bool visible) const { f.ShowTextWindows(visible); }
    void SetNamesQuickMode(bool on) const { f.SetNamesQuickMode(on); }
    void SetUndoEnabled(bool on) const { f.SetUndoEnabled(on); }
    void SetReportAllCodes(bool on) const { f.SetReportAllCodes(on); }
    void ScrollNamesPanel(const QString& code) const { f.ScrollNamesPanel(code); }

private:
    // A reference member: the probe cannot be reseated or assigned, and it owns nothing.
    zedo::TZanForm& f;
};

// Builds a temporary probe for use within one expression.
inline MainWindowProbe inside(zedo::TZanForm& form) {
    return MainWindowProbe(form);
}
// Dereferences the pointer unchecked, so the form must exist.
inline MainWindowProbe inside(const std::unique_ptr<zedo::TZanForm>& form) {
    return MainWindowProbe(*form);
}

// The codes of the list the window shows, and those of them marked.
inline QStringList shownCodes(zedo::TZanForm& form) {
    QStringList codes;
    // With no result set, rows is null and the list comes back empty; otherwise the first column
    // of each row is taken as its code.
    const auto rows = inside(form).ADOQuery1()->rows();
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        codes << rows->text(r, 0);
    return codes;
}

inline QStringList markedCodes(zedo::TZanForm& form) {
    QStringList codes;
    const auto rows = inside(form).ADOQuery1()->rows();
    for (int r = 0; rows && r < rows->rowCount(); ++r) {
        // A fresh probe for each row only wraps the reference. Marks are looked up by row index in
        // the working list.
        if (inside(form).work().isMarked(r))
            codes << rows->text(r, 0);
    }
    return codes;
}
