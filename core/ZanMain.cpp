/*
 * The main window builds its menus, grid and status bar, runs start-up, and asks whether to save
 * the working lists on close. The constructor creates the queries first, because the grid model is
 * built over ADOQuery1, and then the components. Then FormCreate opens the settings, catalogue and
 * classifier database and fills the grid with the top level. A failed database open sets
 * m_terminated, so closeEvent accepts without asking. A standard exception is logged instead and
 * leaves NavigationReady false.
 */
#include "core/ZanMain.h"

#include "browse/TextViewForm.h"
#include "core/AboutBox.h"
#include "core/ClassifierDatabase.h"
#include "core/ErrorLog.h"
#include "core/SplashScreen.h"
#include "core/ZedoApplication.h"
#include "platform/ConfigFolder.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "worklist/WorkingListModel.h"

#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>

namespace zedo {

TZanForm::TZanForm(QWidget* parent) : QMainWindow(parent) {
    ADOQuery1 = new Query(&ADOConnection1, this);
    ADOQuery2 = new Query(&ADOConnection1, this);
    // ADOQuery3 is bound to the catalogue connection and ADOQuery10 to none; the others share the
    // classifier connection.
    ADOQuery3 = new Query(&ADOConnection2, this);
    ADOQuery8 = new Query(&ADOConnection1, this);
    ADOQuery10 = new Query(nullptr, this);
    ADOQuery11 = new Query(&ADOConnection1, this);
    ADOQuery12 = new Query(&ADOConnection1, this);
    // The components must exist before FormCreate, which hides menus, selects the first grid row
    // and writes the status labels.
    createComponents();
    FormCreate();
}

TZanForm::~TZanForm() {
    // The handler captures this, so it is cleared first: an error during the rest of teardown must
    // not reach LogException on a window being destroyed.
    ZedoApplication::setExceptionHandler({});
    // The text views are created without a parent, so the window deletes them itself.
    for (TTextView* view : TextViews)
        delete view;
}

void TZanForm::createComponents() {
    resize(640, 480);
    MAction = menuBar()->addMenu(QStringLiteral("Выполнить"));
    MExit = MAction->addAction(QStringLiteral("Выход"), this, &TZanForm::MExitClick);
    MExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    MReport = menuBar()->addMenu(QStringLiteral("Отчет"));
    MList = menuBar()->addMenu(QStringLiteral("Список"));
    MHelp = menuBar()->addMenu(QStringLiteral("Помощь"));
    MAbout = MHelp->addAction(QStringLiteral("О программе"), this, &TZanForm::MAboutClick);

    RxDBGrid1 = new QTableView(this);
    DataSource1 = new WorkingListModel(ADOQuery1, this);
    RxDBGrid1->setModel(DataSource1);
    RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    RxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid1->verticalHeader()->setDefaultSectionSize(18);
    RxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    setCentralWidget(RxDBGrid1);

    StatusPanel0 = new QLabel(QStringLiteral("Кодов: 0"), this);
    StatusPanel1 = new QLabel(QStringLiteral("Выделено: 0"), this);
    StatusPanel2 = new QLabel(this);
    StatusPanel0->setMinimumWidth(80);
    StatusPanel1->setMinimumWidth(100);
    StatusPanel2->setMinimumWidth(200);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);
    // A stretch of 1 gives the third panel the free width of the status bar, while the first two
    // keep their minimum widths.
    statusBar()->addWidget(StatusPanel2, 1);
}

void TZanForm::FormCreate() {
    // 1. The text windows live as long as the program.
    for (TTextView*& view : TextViews)
        view = new TTextView();
    // 2. From here on an escaping error is logged and the rest of start-up skipped.
    ZedoApplication::setExceptionHandler([this](const QString& m) { LogException(m); });
    try {
        // 3. The splash window, painted at once.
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
        UnmarkedCodes = choice.UnmarkedCodes;
        MarkedCodes = choice.MarkedCodes;
        IniFilePath = choice.IniFilePath;

        // 7-8. The classifier database; without it the program ends.
        ClassifierIndex = ClassifierIndexOf(ClassifierTable);
        if (!OpenClassifierDatabase(ADOConnection1, DatabasePath, m_settings->databasePassword(),
                                    ClassifierTable)) {
            // m_terminated also makes closeEvent accept without the save question.
            m_terminated = true;
            // The exit is queued so that it takes effect once the event loop runs; a direct call
            // made before the loop starts would do nothing.
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
            return;
        }
        // 9-10.
        setWindowTitle(classifierInfo(ClassifierIndex).Title);
        DeepestLevel = ReadDeepestLevel(*ADOQuery2, ClassifierTable);

        // 13. The working list starts at the top level.
        OpenTopLevel();
        RxDBGrid1->setCurrentIndex(DataSource1->index(0, 0));

        // 16.
        FirstActivation = true;
        NavigationReady = true;
    } catch (const std::exception& e) {
        LogException(QString::fromUtf8(e.what()));
    }
}

void TZanForm::LoadProgramSettings(Configuration& config) {
    const ProgramSettings s = config.LoadProgramSettings();
    HelpFile = s.HelpFile;
    WorkFolder = s.WorkFolder;
    // Without the catalogue, the list and report menus are hidden.
    if (!OpenCatalogue(ADOConnection2, s.CataloguePath)) {
        MList->menuAction()->setVisible(false);
        MReport->menuAction()->setVisible(false);
    }
}

void TZanForm::OpenTopLevel() {
    MarkedCount = 0;
    ShowMarkedCount();
    ADOQuery1->close();
    ADOQuery1->clear();
    // The top level is the rows with NUM_UR = 1, sorted by K_O_D; the code count is shown only
    // after open, so it reflects the new result.
    ADOQuery1->addLine(QStringLiteral("SELECT * FROM ") + ClassifierTable +
                       QStringLiteral(" WHERE NUM_UR = 1"));
    ADOQuery1->addLine(QStringLiteral(" ORDER BY K_O_D"));
    ADOQuery1->open();
    ShowCodeCount();
}

void TZanForm::ShowCodeCount() {
    StatusPanel0->setText(QStringLiteral("Кодов: %1").arg(ADOQuery1->recordCount()));
}

void TZanForm::ShowMarkedCount() {
    StatusPanel1->setText(QStringLiteral("Выделено: %1").arg(MarkedCount));
}

void TZanForm::LogException(const QString& message) { ErrorLog::append(message); }

void TZanForm::FormActivate() {
    if (RxDBGrid1->isVisible())
        RxDBGrid1->setFocus();
    if (FirstActivation)
        FirstActivation = false;
    // Each activation forgets the anchor of a range selection; -1 is the field's initial "no
    // anchor" value.
    RangeAnchor = -1;
}

void TZanForm::FormResize() {}

void TZanForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses activation;
    // isActiveWindow keeps only the gain.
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

void TZanForm::MExitClick() { close(); }

void TZanForm::MAboutClick() {
    TAboutBox box(this);
    platform().runModal(&box);
}

// Cancel keeps the window open. Yes writes the code lists to IniFilePath under a wait cursor, and
// a failed write keeps the window open too. No skips saving. Both Yes and No delete Undo.db, whose
// path joins WorkFolder without adding a separator.
bool TZanForm::FormClose() {
    const Platform::Answer answer =
        platform().confirmYesNoCancel(QStringLiteral("Сохранить текущий список?"));
    if (answer == Platform::Answer::Cancel)
        return false;
    if (answer == Platform::Answer::Yes) {
        WaitCursor wait;
        Configuration config(*m_settings, IniFilePath);
        if (!config.SaveWorkState(ClassifierTable, UnmarkedCodes, MarkedCodes)) {
            platform().error(QStringLiteral("Не удалось записать файл %1").arg(IniFilePath));
            return false;
        }
    }
    QFile::remove(WorkFolder + QStringLiteral("Undo.db"));
    return true;
}

void TZanForm::closeEvent(QCloseEvent* event) {
    // After a failed start-up, or once a close has been agreed, the event is accepted without
    // asking again.
    if (m_terminated || m_closing) {
        event->accept();
        return;
    }
    if (FormClose()) {
        m_closing = true;
        // The parentless text views do not close with the window, so each is closed here.
        for (TTextView* view : TextViews)
            view->close();
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace zedo
