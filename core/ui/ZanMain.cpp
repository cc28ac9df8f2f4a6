// Start-up, activation, resizing and closing of the main window.
#include "core/ui/ZanMain.h"

#include "browse/LevelChain.h"
#include "browse/ui/TextViewForm.h"
#include "catalogue/CatalogueConnector.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/ClassifierDatabase.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "core/ui/AboutBox.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/SplashScreen.h"
#include "core/ui/ZanMainCatalogue.h"
#include "core/ui/ZanMainReports.h"
#include "platform/ConfigFolder.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/UnhandledErrors.h"
#include "platform/ui/CommandBoundary.h"
#include "platform/ui/DialogPlatform.h"
#include "search/CodeSearch.h"
#include "search/NamesIndex.h"
#include "worklist/ExitRestore.h"
#include "worklist/ExitSave.h"
#include "worklist/WorkingListModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>

namespace zedo {

TZanForm::TZanForm(QWidget* parent) : QMainWindow(parent) {
    ADOQuery1 = newQuery(&ADOConnection1);
    ADOQuery2 = newQuery(&ADOConnection1);
    // The store exists even when the catalogue does not open: its statements then
    // fail with their own messages, as the save button stays available.
    m_catalogue = std::make_unique<SqliteCatalogueStore>(ADOConnection2);
    ADOQuery8 = newQuery(&ADOConnection1);
    ADOQuery10 = newQuery(nullptr);
    ADOQuery11 = newQuery(&ADOConnection1);
    ADOQuery12 = newQuery(&ADOConnection1);
    m_work = std::make_unique<WorkingList>(*ADOQuery1, *ADOQuery2, *ADOQuery11);
    m_work->setView(this);
    createComponents();
    DataSource1->setMarks(m_work.get());
    connect(ADOQuery1, &Query::currentChanged, this, &TZanForm::syncGridToQuery);
    connect(RxDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    runCommand([&] { ADOQuery1->setRecNo(current.row() + 1); });
            });
    FormCreate();
}

Query* TZanForm::newQuery(Connection* connection) {
    m_queries.push_back(std::make_unique<Query>(connection));
    return m_queries.back().get();
}

TZanForm::~TZanForm() {
    UnhandledErrors::setHandler({});
    // The grid and its model read the list query: they go before the queries do,
    // and without this window filtering the events of widgets half torn down.
    for (QWidget* w :
         {static_cast<QWidget*>(RxDBGrid1), RxDBGrid1->viewport(), RichEdit1->viewport()})
        w->removeEventFilter(this);
    delete takeCentralWidget();
    delete DataSource1;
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
    UnhandledErrors::setHandler([this](const QString& m) { LogException(m); });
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
        m_work->setCodeSets(CodeSet::fromLiteral(choice.UnmarkedCodes),
                            CodeSet::fromLiteral(choice.MarkedCodes));
        IniFilePath = choice.IniFilePath;

        // 7-8. The classifier database; without it the program ends.
        ClassifierIndex = ClassifierIndexOf(ClassifierTable);
        const auto endProgram = [this] {
            m_terminated = true;
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        };
        if (!OpenClassifierDatabase(ADOConnection1, DatabasePath, m_settings->databasePassword(),
                                    ClassifierIndex)) {
            endProgram();
            return;
        }
        // The codes and names the quick searches scan, read while the window starts.
        m_namesIndex = std::make_unique<NamesIndex>();
        m_namesIndex->start(DatabasePath, m_settings->databasePassword(),
                            classifierInfo(ClassifierIndex).TableName);
        try {
            createSearch();
            m_search->setNamesIndex(m_namesIndex.get());
            createReportDialog(*this);
            createCatalogueWindow(*this);
            // 9-12.
            setWindowTitle(classifierInfo(ClassifierIndex).Title);
            m_work->ClassifierIndex = ClassifierIndex;
            m_work->DeepestLevel = ReadDeepestLevel(*ADOQuery2, ClassifierIndex);
            m_extent = ReadClassifierExtent(*ADOQuery2, ClassifierIndex);
            ArrangeHierarchyPanel();
            SetupDescriptionMenu();

            // 13. The list of the last saved exit, or the top level.
            RestoreSavedList(choice);
            // 14-15.
            ShowLevelChain();
            ScrollNamesPanel(m_work->currentCode());
        } catch (const DbError& e) {
            // The file opened, yet the rows every start needs cannot be read: it is
            // damaged all the same, and an empty window must not offer to save at exit.
            LogException(e.message());
            platform().message(classifierMissingMessage());
            endProgram();
            return;
        }

        // 16-17.
        FirstActivation = true;
        m_work->NavigationReady = true;
        StringGrid1->setColumnWidth(2, 10000);
        StringGrid2->setColumnWidth(1, 10000);
    } catch (const std::exception& e) {
        LogException(QString::fromUtf8(e.what()));
    }
}

void TZanForm::RestoreSavedList(const ClassifierChoice& choice) {
    m_savedListKept = choice.KeptReason;
    if (!choice.WorkStateRead || !m_savedListKept.isEmpty()) {
        OpenTopLevel();
        return;
    }
    // A snapshot that cannot be read gives the list of Doda.ini's sets, and the user
    // is told: the list shown is then the one a save at exit writes.
    ExitRestore restore(*m_work, IniFilePath, choice.Generation);
    if (restore.restore() == ExitRestore::Result::Kept)
        m_savedListKept = restore.keptReason();
    if (!restore.message().isEmpty())
        platform().error(restore.message());
}

void TZanForm::LoadProgramSettings(Configuration& config) {
    const ProgramSettings s = config.LoadProgramSettings();
    HelpFile = s.HelpFile;
    WorkFolder = s.WorkFolder;
    m_work->WorkFolder = WorkFolder;
    CatalogueConnector::Result catalogue =
        CatalogueConnector::open(s.CataloguePath, s.CatalogueServer, ADOConnection2);
    m_catalogue = std::move(catalogue.store);
    if (!catalogue.opened) {
        MList->menuAction()->setVisible(false);
        MReport->menuAction()->setVisible(false);
    }
}

bool TZanForm::catalogueOpen() const {
    return m_catalogue->isOpen();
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

void TZanForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager the window may never become active; the work of the
    // first activation then runs once the window is on the screen all the same,
    // and the window asks for the keyboard itself.
    if (!FirstActivation)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FirstActivation)
                return;
            runCommand([this] { FormActivate(); });
            if (!isActiveWindow())
                activateWindow();
        },
        Qt::QueuedConnection);
}

void TZanForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        runCommand([this] { FormActivate(); });
}

void TZanForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    runCommand([this] { FormResize(); });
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
    if (answer == Platform::Answer::Yes && !m_savedListKept.isEmpty()) {
        // The saved list was not brought back in this run (the user was told why at
        // start-up): replacing it would lose it without the user having seen it.
        platform().error(QStringLiteral("Список не сохранен: %1.\nОстается список, сохраненный "
                                        "ранее.")
                             .arg(m_savedListKept));
    } else if (answer == Platform::Answer::Yes && m_work->readFailed()) {
        // A list that could not be read from the classifier is not the list of the
        // sets: saving it would replace the last saved list with nothing.
        platform().error(QStringLiteral("Список не сохранен: его не удалось прочитать из "
                                        "классификатора.\nОстается список, сохраненный ранее."));
    } else if (answer == Platform::Answer::Yes) {
        // Exit.db and Doda.ini are one save: when either cannot be written neither
        // changes, and the window stays so that the user may try again or answer No.
        const Configuration config(*m_settings, IniFilePath);
        ExitSave save(*m_work, config, ClassifierTable);
        if (!save.save()) {
            platform().error(save.error());
            return false;
        }
    }
    // Undo is held in memory now; an undo file left by an earlier version goes. Without
    // a work folder (a broken installation) nothing is removed from the current one.
    if (!WorkFolder.isEmpty())
        QFile::remove(WorkFolder + QStringLiteral("Undo.db"));
    return true;
}

void TZanForm::closeEvent(QCloseEvent* event) {
    // The window stays unless the chosen answer completed: an error while saving
    // must not close it and lose the list.
    event->ignore();
    if (m_terminated || m_closing) {
        event->accept();
        return;
    }
    bool close = false;
    runCommand([&] { close = FormClose(); });
    if (!close)
        return;
    m_closing = true;
    for (TTextView* view : TextViews)
        view->close();
    if (HelpWindow)
        HelpWindow->close();
    event->accept();
}

} // namespace zedo
