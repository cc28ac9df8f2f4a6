#pragma once

#include "catalogue/ListLoader.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTableView;

namespace zedo {

class CatalogueEntriesModel;
class CatalogueStore;
class FoundCodesModel;
class WorkingList;
struct CatalogueEntry;

// The catalogue of the open classifier's saved lists or reports. Created once with
// the main window, which sets the classifier, the kind and the caption, calls
// FormActivate and shows it modally. From here a list is loaded into the working
// list, viewed, found, deleted, copied or moved; a report is opened in the main
// window. Whenever the window becomes active again (the user comes back to it, a
// box or a dialog closes over it) it runs FormActivate anew; a command of the
// window that shows a box is never re-read under it: the steps wait until the
// command is over.
class TListCatalog : public QDialog {
    Q_OBJECT
public:
    TListCatalog(CatalogueStore& catalogue, WorkingList& work, QWidget* parent = nullptr);
    ~TListCatalog() override;

    // ---- Set by the main window -------------------------------------------------
    QString CatalogueKeyword; // table name of the open classifier
    bool ListMode = true;     // lists; false: reports
    // Shows a report in the main window; false when it could not (the user told).
    std::function<bool(const QString& path)> openReport;
    std::function<void()> hideTextWindows;
    std::function<void(int topic)> openHelp;
    // The text a name search typed, upper-cased, as the main window's search text.
    std::function<void(const QString& text)> rememberSearchText;

    // ---- State -----------------------------------------------------------------------
    int LoadMode = 1; // ListLoader::Mode
    bool ResultNotEmpty = true;
    QString EntryNoun; // "Список" / "Отчет"
    ListLoader& loader() { return m_loader; }

    // ---- Components --------------------------------------------------------------------
    QMenuBar* MainMenu = nullptr;
    QAction *MInfo, *MReturn, *MHelp, *MExit;
    QMenu *MMode, *MService;
    QAction *MMr, *MMi, *MMc, *MMe;
    QAction *MSView, *MSCopy, *MSMove, *MSDel, *MSFind;
    QTableView* DBGrid1 = nullptr;
    CatalogueEntriesModel* DataSource2 = nullptr;
    QWidget* Panel1 = nullptr;
    QTableView* ListBox1 = nullptr;
    FoundCodesModel* ListCodes = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;

    // ---- Handlers ----------------------------------------------------------------------
    void FormActivate();
    void OpenCatalogue();
    void OpenCurrentEntry(); // double click, Enter
    void SetLoadMode(int mode);
    void MSViewClick();
    void MInfoClick();
    void MSDelClick();
    void MSCopyClick();
    void MSMoveClick();
    void MSFindClick();
    void MReturnClick();
    void MHelpClick();
    void MExitClick();

    // The current row's entry, or null.
    const CatalogueEntry* currentEntry() const;
    // The full file name of the current row, empty when there is none.
    QString EntryFileName() const;
    void selectRow(int row);

    // Closing by any way runs FormClose.
    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a command of the window at the command boundary; activations meanwhile
    // are applied once it is over.
    void runWindowCommand(const std::function<void()>& work);
    void windowActivated();
    // FormActivate again, the current entry kept current when it is still listed.
    void Reactivate();
    void createMenu();
    void createViews();
    void FormClose();
    // False after the deleted-by-hand prompt, when the file of the entry is gone.
    bool entryFileExists(const QString& file);
    // Deletes the current row's entry and shows the catalogue again; false when the
    // catalogue refused (the user was told, `aftermath` on a line of its own).
    bool DeleteEntry(const QString& aftermath = QString());
    void showReport(const QString& file, bool hideTexts);
    void copyOrMove(bool move);
    void fitColumns();
    void fitWidth();
    // Narrows the folder and comment columns by up to `excess`, each kept as wide as
    // its title and ten characters; returns how much they gave.
    int shrinkLongColumns(int excess);
    QString countText() const;

    CatalogueStore& m_catalogue;
    ListLoader m_loader;
    int m_commandDepth = 0;
    // The window was left since FormActivate last ran: its next activation runs it.
    bool m_stale = false;
    // It became active again while a command was running.
    bool m_activatedInCommand = false;
    // Between FormActivate and closing.
    bool m_open = false;
};

} // namespace zedo
