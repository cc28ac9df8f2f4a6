// Start-up, activation, resizing and closing of the main window.
#include "core/ui/ZanMain.h"

#include "browse/LevelChain.h"
#include "browse/ui/TextViewForm.h"
#include "core/ui/AboutBox.h"
#include "core/ClassifierDatabase.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/SplashScreen.h"
#include "core/ui/ZedoApplication.h"
#include "platform/ConfigFolder.h"
#include "platform/Platform.h"
#include "platform/ui/DialogPlatform.h"
#include "platform/SettingsStore.h"
#include "search/CodeSearch.h"
#include "worklist/WorkingListModel.h"

#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>

namespace zedo {

TZanForm::TZanForm(QWidget* parent) : QMainWindow(parent) {
    ADOQuery1 = new Query(&ADOConnection1, this);
    ADOQuery2 = new Query(&ADOConnection1, this);
    ADOQuery3 = new Query(&ADOConnection2, this);
    ADOQuery8 = new Query(&ADOConnection1, this);
    ADOQuery10 = new Query(nullptr, this);
    ADOQuery11 = new Query(&ADOConnection1, this);
    ADOQuery12 = new Query(&ADOConnection1, this);
    m_work = std::make_unique<WorkingList>(*ADOQuery1, *ADOQuery2, *ADOQuery11);
    m_work->setView(this);
    createComponents();
    DataSource1->setMarks(m_work.get());
    connect(ADOQuery1, &Query::currentChanged, this, &TZanForm::syncGridToQuery);
    connect(RxDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    ADOQuery1->setRecNo(current.row() + 1);
            });
    FormCreate();
}

TZanForm::~TZanForm() {
    ZedoApplication::setExceptionHandler({});
    for (TTextView* view : TextViews)
        delete view;
    delete HelpWindow;
}

void TZanForm::FormCreate() {
    // 1. The text windows live as long as the program.
    for (int i = 0; i < int(TextViews.size()); ++i) {
        TextViews[i] = new TTextView();
        connect(TextViews[i], &TTextView::closed, this, [this, i] {
            TextWindowOpened[i] = false;
            RxDBGrid1->setFocus();
        });
    }
    // 2. From here on an escaping error is logged and the rest of start-up skipped.
    ZedoApplication::setExceptionHandler([this](const QString& m) { LogException(m); });
    try {
        // 3. The splash window, painted at once; it closes once the event loop runs.
        auto* splash = new TSplashScreen();
        splash->showAndPaint();
        splash->startCloseTimer();

        // 4-6. Installation settings, catalogue, classifier of this run.
        ensureConfigFolder();
        m_settings = std::make_unique<SettingsStore>(settingsFilePath());
        m_settings->load();
        Configuration config(*m_settings, workStateFilePath());
        LoadProgramSettings(config);
        ClassifierInstalled = config.DetectInstalledClassifiers();
        const ClassifierChoice choice = config.ChooseClassifier(ClassifierInstalled);
        ClassifierTable = choice.ClassifierTable;
        DatabasePath = choice.DatabasePath;
        m_work->UnmarkedCodes = CodeSet::fromLiteral(choice.UnmarkedCodes);
        m_work->MarkedCodes = CodeSet::fromLiteral(choice.MarkedCodes);
        IniFilePath = choice.IniFilePath;

        // 7-8. The classifier database; without it the program ends.
        ClassifierIndex = ClassifierIndexOf(ClassifierTable);
        if (!OpenClassifierDatabase(ADOConnection1, DatabasePath, m_settings->databasePassword(),
                                    ClassifierTable)) {
            m_terminated = true;
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
            return;
        }
        createSearch();
        // 9-12.
        setWindowTitle(classifierInfo(ClassifierIndex).Title);
        m_work->ClassifierTable = ClassifierTable;
        m_work->DeepestLevel = ReadDeepestLevel(*ADOQuery2, ClassifierTable);
        ArrangeHierarchyPanel();
        SetupDescriptionMenu();

        // 13. The list of the last saved exit, or the top level. A snapshot that
        // cannot be read gives the top level.
        if (!(QFile::exists(IniFilePath) && m_work->RestoreExitSnapshot()))
            OpenTopLevel();
        // 14-15.
        ShowLevelChain();
        ScrollNamesPanel(m_work->currentCode());

        // 16-17.
        FirstActivation = true;
        m_work->NavigationReady = true;
        StringGrid1->setColumnWidth(2, 10000);
        StringGrid2->setColumnWidth(1, 10000);
    } catch (const std::exception& e) {
        LogException(QString::fromUtf8(e.what()));
    }
}

void TZanForm::LoadProgramSettings(Configuration& config) {
    const ProgramSettings s = config.LoadProgramSettings();
    HelpFile = s.HelpFile;
    WorkFolder = s.WorkFolder;
    m_work->WorkFolder = WorkFolder;
    if (!OpenCatalogue(ADOConnection2, s.CataloguePath)) {
        MList->menuAction()->setVisible(false);
        MReport->menuAction()->setVisible(false);
    }
}

void TZanForm::SetupDescriptionMenu() {
    const ClassifierInfo& info = classifierInfo(ClassifierIndex);
    if (info.DescriptionMenu.isEmpty()) {
        MVE->setVisible(false);
    } else if (info.DescriptionMenu != QString::fromUtf16(DesignDescriptionMenu)) {
        MVE->setText(info.DescriptionMenu);
        MVE->setVisible(true);
        MTreeView->setVisible(true);
    }
}

void TZanForm::syncGridToQuery() {
    m_syncing = true;
    const int row = ADOQuery1->currentRow();
    if (row >= 0)
        RxDBGrid1->setCurrentIndex(DataSource1->index(row, 0));
    m_syncing = false;
}

void TZanForm::LogException(const QString& message) {
    ErrorLog::append(message);
}

void TZanForm::FormActivate() {
    StringGrid1->viewport()->update();
    StringGrid2->viewport()->update();
    if (!OleContainer1->isVisible())
        RxDBGrid1->setFocus();
    if (FirstActivation) {
        applyPanelHeights();
        ApplyOptions();
        FillNamesPanel();
        FirstActivation = false;
    }
    m_work->RangeAnchor = -1;
}

void TZanForm::FormResize() {
    FillNamesPanel();
}

void TZanForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TZanForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    try {
        FormResize();
    } catch (...) {
        // A failed refill on resize is harmless: the next change refills it.
    }
}

void TZanForm::MExitClick() {
    close();
}

void TZanForm::MAboutClick() {
    TAboutBox box(this);
    dialogPlatform().runModal(&box);
}

bool TZanForm::FormClose() {
    const Platform::Answer answer =
        platform().confirmYesNoCancel(QStringLiteral("Сохранить текущий список?"));
    if (answer == Platform::Answer::Cancel)
        return false;
    if (answer == Platform::Answer::Yes) {
        // Nothing is lost silently: when either file cannot be written the window
        // stays and the user may try again or answer No.
        try {
            m_work->SaveExitSnapshot();
        } catch (const DbError& e) {
            platform().error(QStringLiteral("Не удалось сохранить список:\n%1").arg(e.message()));
            return false;
        }
        Configuration config(*m_settings, IniFilePath);
        if (!config.SaveWorkState(ClassifierTable, m_work->UnmarkedCodes.literal(),
                                  m_work->MarkedCodes.literal())) {
            platform().error(QStringLiteral("Не удалось записать файл %1").arg(IniFilePath));
            return false;
        }
    }
    QFile::remove(WorkFolder + QStringLiteral("Undo.db"));
    return true;
}

void TZanForm::closeEvent(QCloseEvent* event) {
    if (m_terminated || m_closing) {
        event->accept();
        return;
    }
    if (FormClose()) {
        m_closing = true;
        for (TTextView* view : TextViews)
            view->close();
        if (HelpWindow)
            HelpWindow->close();
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace zedo
