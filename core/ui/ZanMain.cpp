// Start-up, activation, resizing and closing of the main window.
#include "core/ui/ZanMain.h"

#include "browse/LevelChain.h"
#include "browse/ui/TextViewForm.h"
#include "catalogue/CatalogueConnector.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/ClassifierDatabase.h"
#include "core/ClassifierEdition.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "core/ui/AboutBox.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/SplashScreen.h"
#include "details/ui/NamesPanelView.h"
#include "platform/ConfigFolder.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/UnhandledErrors.h"
#include "platform/ui/CommandBoundary.h"
#include "platform/ui/DialogPlatform.h"
#include "search/CodeSearch.h"
#include "search/NamesIndex.h"
#include "worklist/ClassifierExitSave.h"
#include "worklist/ClassifierLock.h"
#include "worklist/ExitRestore.h"
#include "worklist/WorkingListModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>

namespace zedo {

namespace {

// The splash window, painted at once; it closes once the event loop runs.
void showSplash() {
    auto* splash = new TSplashScreen();
    splash->showAndPaint();
    splash->startCloseTimer();
}

} // namespace

TZanForm::TZanForm(QString table, QWidget* parent)
    : QMainWindow(parent), m_requestedTable(std::move(table)) {
    // The store exists even when the catalogue does not open: its statements then
    // fail with their own messages, as the save button stays available.
    m_catalogue = std::make_unique<SqliteCatalogueStore>(m_session.ADOConnection2);
    m_work = std::make_unique<WorkingList>(m_session, m_session.ADOQuery1, m_session.probeQuery,
                                           m_session.parentsQuery);
    m_work->setView(this);
    createComponents();
    DataSource1->setMarks(m_work.get());
    connect(&m_session.ADOQuery1, &Query::currentChanged, this, &TZanForm::syncGridToQuery);
    connect(RxDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    runCommand([&] { m_session.ADOQuery1.setRecNo(current.row() + 1); });
            });
    FormCreate();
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
    createTextWindows();
    // From here on an escaping error is logged and the rest of start-up skipped.
    UnhandledErrors::setHandler([this](const QString& m) { LogException(m); });
    try {
        showSplash();
        const ClassifierChoice choice = loadInstallation();
        if (!lockClassifier() || !openClassifier() || !showClassifier(choice)) {
            endProgram();
            return;
        }
        readyForFirstActivation();
    } catch (const std::exception& e) {
        LogException(QString::fromUtf8(e.what()));
    }
}

void TZanForm::createTextWindows() {
    // They live as long as the program.
    for (int i = 0; i < int(TextViews.size()); ++i) {
        TextViews[i] = new TTextView();
        connect(TextViews[i], &TTextView::closed, this, [this, i] {
            TextWindowOpened[i] = false;
            RxDBGrid1->setFocus();
        });
    }
}

ClassifierChoice TZanForm::loadInstallation() {
    ensureConfigFolder();
    m_settings = std::make_unique<SettingsStore>(settingsFilePath());
    m_settings->load();
    Configuration config(*m_settings, workStateFilePath());
    LoadProgramSettings(config);
    m_session.ClassifierInstalled = config.DetectInstalledClassifiers();
    const ClassifierChoice choice =
        config.ChooseClassifier(m_session.ClassifierInstalled, m_requestedTable);
    m_session.ClassifierTable = choice.ClassifierTable;
    m_session.DatabasePath = choice.DatabasePath;
    m_work->setCodeSets(CodeSet::fromLiteral(choice.UnmarkedCodes),
                        CodeSet::fromLiteral(choice.MarkedCodes));
    m_session.IniFilePath = choice.IniFilePath;
    return choice;
}

bool TZanForm::openClassifier() {
    const int index = ClassifierIndexOf(m_session.ClassifierTable);
    // With no classifier installed the choice names none: there is no database to open,
    // and the user is told so as of a classifier without a path.
    const QString path = index < 0 ? QString() : m_session.DatabasePath;
    if (!OpenClassifierDatabase(m_session.ADOConnection1, path, m_settings->databasePassword(),
                                std::max(index, 0)))
        return false;
    m_session.ClassifierIndex = index;
    // The codes and names the quick searches scan, read while the window starts.
    m_namesIndex = std::make_unique<NamesIndex>();
    m_namesIndex->start(m_session.DatabasePath, m_settings->databasePassword(),
                        classifierInfo(m_session.ClassifierIndex).TableName);
    return true;
}

bool TZanForm::showClassifier(const ClassifierChoice& choice) {
    try {
        createSearch();
        m_search->setNamesIndex(m_namesIndex.get());
        createReportDialog();
        createCatalogueWindow();
        fitToClassifier();
        RestoreSavedList(choice);
        ShowLevelChain();
        ScrollNamesPanel(m_work->currentCode());
        return true;
    } catch (const DbError& e) {
        // The file opened, yet the rows every start needs cannot be read: it is
        // damaged all the same, and an empty window must not offer to save at exit.
        LogException(e.message());
        platform().message(classifierMissingMessage());
        return false;
    }
}

void TZanForm::fitToClassifier() {
    setWindowTitle(classifierInfo(m_session.ClassifierIndex).Title);
    m_work->DeepestLevel = ReadDeepestLevel(m_session.probeQuery, m_session.ClassifierIndex);
    m_extent = ReadClassifierExtent(m_session.probeQuery, m_session.ClassifierIndex);
    ArrangeHierarchyPanel();
    SetupDescriptionMenu();
    showEdition();
}

// Which edition of the classifier is open, on the status line's tool tip: a user
// who installed a new one can see that it is the one in use.
void TZanForm::showEdition() {
    const std::optional<ClassifierEdition> edition =
        ClassifierEdition::read(m_session.ADOConnection1);
    const QString name = classifierInfo(m_session.ClassifierIndex).MenuName;
    StatusBar1->setToolTip(edition ? QStringLiteral("%1, %2").arg(name, edition->shortText())
                                   : name);
}

void TZanForm::readyForFirstActivation() {
    FirstActivation = true;
    m_work->NavigationReady = true;
    StringGrid1->setColumnWidth(2, 10000);
    StringGrid2->setColumnWidth(1, 10000);
}

void TZanForm::endProgram() {
    m_terminated = true;
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

void TZanForm::RestoreSavedList(const ClassifierChoice& choice) {
    m_savedListKept = choice.KeptReason;
    if (!choice.WorkStateRead || !m_savedListKept.isEmpty()) {
        OpenTopLevel();
        return;
    }
    // A snapshot that cannot be read gives the list of Doda.ini's sets, and the user
    // is told: the list shown is then the one a save at exit writes.
    ExitRestore restore(*m_work, m_session.IniFilePath, choice.Generation,
                        choice.OwnState
                            ? classifierExitPath(m_session.WorkFolder, m_session.ClassifierTable)
                            : QString());
    if (restore.restore() == ExitRestore::Result::Kept)
        m_savedListKept = restore.keptReason();
    if (!restore.message().isEmpty())
        platform().error(restore.message());
    if (!restore.missingMessage().isEmpty())
        platform().messageWithDetails(restore.missingMessage(), restore.missingDetails());
}

void TZanForm::LoadProgramSettings(Configuration& config) {
    const ProgramSettings s = config.LoadProgramSettings();
    m_session.HelpFile = s.HelpFile;
    m_session.WorkFolder = s.WorkFolder;
    CatalogueConnector::Result catalogue =
        CatalogueConnector::open(s.CataloguePath, s.CatalogueServer, m_session.ADOConnection2);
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
    const ClassifierInfo& info = classifierInfo(m_session.ClassifierIndex);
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
    const int row = m_session.ADOQuery1.currentRow();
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
        ClassifierExitSave save(*m_work, *m_settings, workStateFilePath(), m_session.WorkFolder,
                                m_session.ClassifierTable);
        if (!save.save()) {
            platform().error(save.error());
            return false;
        }
    }
    // Undo is held in memory now; an undo file left by an earlier version goes. Without
    // a work folder (a broken installation) nothing is removed from the current one.
    if (!m_session.WorkFolder.isEmpty())
        QFile::remove(m_session.WorkFolder + QStringLiteral("Undo.db"));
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
    closeOtherWindows();
    event->accept();
}

void TZanForm::closeOtherWindows() {
    m_closing = true;
    for (TTextView* view : TextViews)
        view->close();
    if (HelpWindow)
        HelpWindow->close();
}

} // namespace zedo
