#pragma once

#include "core/ClassifierInfo.h"
#include "core/Configuration.h"
#include "core/Connection.h"
#include "core/Query.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTableView;

namespace zedo {

class SettingsStore;
class TSplashScreen;
class TTextView;
class WorkingListModel;

// The main window. It owns the working state of the whole run: the open
// classifier, both connections and every query, the code sets and the options.
class TZanForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TZanForm(QWidget* parent = nullptr);
    ~TZanForm() override;

    // True when start-up found no usable classifier database: the program ends
    // without showing the window and without asking to save.
    bool terminated() const { return m_terminated; }

    // Application-wide handler of errors nobody caught: appends them to Error.log.
    void LogException(const QString& message);

    // Working state (names as the rest of the program uses them).
    bool NavigationReady = false;
    bool NamesQuickMode = true;
    bool FirstActivation = false;
    bool UndoEnabled = true;
    bool ReportAllCodes = false;
    bool TreeSnapshotTaken = false;
    InstalledFlags ClassifierInstalled{};
    QString UndoUnmarkedCodes;
    QString DatabasePath;
    QString PendingCodes;
    int RangeAnchor = -1;
    QString IniFilePath;
    QString UndoMarkedCodes;
    int SearchMode = 0;
    int DeepestLevel = 0;
    int CurrentLevelRow = 0;
    int MarkedCount = 0;
    bool TreeBuilding = false;
    QString UnmarkedCodes;
    QString ReportFile;
    QString HelpFile;
    QString MarkedCodes;
    QString ClassifierTable;
    int ClassifierIndex = 0;
    QString WorkFolder;
    QString SearchText;
    std::array<bool, 5> TextWindowOpened{};

    // Connections and queries.
    Connection ADOConnection1; // the classifier, read-only
    Connection ADOConnection2; // the catalogue, read-write
    Query* ADOQuery1;          // the working list
    Query* ADOQuery2;
    Query* ADOQuery3;
    Query* ADOQuery8;
    Query* ADOQuery10;
    Query* ADOQuery11;
    Query* ADOQuery12;

    // Components.
    QTableView* RxDBGrid1 = nullptr;
    WorkingListModel* DataSource1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* StatusPanel2 = nullptr;
    QMenu* MAction = nullptr;
    QMenu* MReport = nullptr;
    QMenu* MList = nullptr;
    QMenu* MHelp = nullptr;
    QAction* MExit = nullptr;
    QAction* MAbout = nullptr;
    std::array<TTextView*, 5> TextViews{};

    bool catalogueOpen() const { return ADOConnection2.isOpen(); }

public slots:
    void MExitClick();
    void MAboutClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createComponents();
    void FormCreate();
    void FormActivate();
    void FormResize();
    // Returns false when the user cancelled or the state could not be written.
    bool FormClose();

    void LoadProgramSettings(Configuration& config);
    void OpenTopLevel();
    void ShowCodeCount();
    void ShowMarkedCount();

    std::unique_ptr<SettingsStore> m_settings;
    bool m_terminated = false;
    bool m_closing = false;
};

} // namespace zedo
