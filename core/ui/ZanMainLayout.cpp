// The main window's panels, menu, tool bar and status line.

#include "core/ui/Resources.h"
#include "core/ui/ZanMain.h"
#include "platform/ui/CommandBoundary.h"

#include "details/ui/NamesPanelView.h"
#include "worklist/WorkingListModel.h"
#include "worklist/ui/MarkDelegate.h"
#include "worklist/ui/RowIndicatorHeader.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zedo {

namespace {

// A sunken one-pixel frame that holds the list panel and the code panel.
QFrame* loweredPanel(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    f->setLineWidth(1);
    return f;
}

// Note the argument order: QTableWidget takes rows before columns. The grid is read-only, has no
// focus, headers or scroll bars, and every row is rowHeight tall.
QTableWidget* textGrid(QWidget* parent, int columns, int rows, int rowHeight) {
    auto* g = new QTableWidget(rows, columns, parent);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(rowHeight);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setFocusPolicy(Qt::NoFocus);
    g->setWordWrap(false);
    return g;
}

} // namespace

// Scales only upward from 96 dpi, multiplying before dividing to keep precision: 640 at 144 dpi
// gives 640*144/96 = 960. At 96 dpi or less the design value is used as it stands.
int TZanForm::px(int designPixels) const {
    const int dpi = logicalDpiX();
    return dpi > 96 ? designPixels * dpi / 96 : designPixels;
}

// The icon index is padded to two digits, so icon 7 loads ":/icons/07.png"; a negative index
// leaves the action without an icon.
QAction* TZanForm::command(const QString& name, const QString& caption, int icon,
                           void (TZanForm::*handler)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (icon >= 0)
        a->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(icon, 2, 10, QChar(u'0'))));
    connect(a, &QAction::triggered, this,
            [this, handler] { runCommand([&] { (this->*handler)(); }); });
    addAction(a); // shortcuts work while the menu bar is hidden too
    return a;
}

// Unlike command(), the action is not added to the window itself, so it is reached only through
// the menu that holds it.
QAction* TZanForm::toggleCommand(const QString& name, const QString& caption,
                                 void (TZanForm::*handler)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setCheckable(true);
    // The handler flips the check mark itself (it is also run without a click),
    // so the flip Qt made on the click is undone first.
    connect(a, &QAction::triggered, this, [this, a, handler] {
        runCommand([&] {
            // For example, when MVE is unchecked, the click checks it, this line unchecks it
            // again, and MVEClick then sees it unchecked and turns descriptions on.
            a->setChecked(!a->isChecked());
            (this->*handler)();
        });
    });
    return a;
}

// Order matters: the tool bar needs the actions from createCommands, the status line is appended
// to the central widget's layout that createWorkingArea makes, and FitSizesToContent runs last,
// once every widget exists.
void TZanForm::createComponents() {
    initResources();
    resize(px(640), px(480));
    createCommands();
    createToolBar();
    createWorkingArea();
    createStatusLine();
    createPanels();
    FitSizesToContent();
}

void TZanForm::createCommands() {
    // These three actions sit directly on the menu bar rather than in a menu, and start hidden.
    QMenuBar* bar = menuBar();
    // Shown only while a report is viewed.
    MReturn =
        command(QStringLiteral("MReturn"), QStringLiteral("Возврат"), -1, &TZanForm::MReturnClick);
    MWord = command(QStringLiteral("MWord"), QStringLiteral("Открыть в текстовом редакторе"), -1,
                    &TZanForm::MWordClick);
    MRSave =
        command(QStringLiteral("MRSave"), QStringLiteral("Сохранить"), -1, &TZanForm::MRSaveClick);
    for (QAction* a : {MReturn, MWord, MRSave}) {
        bar->addAction(a);
        a->setVisible(false);
    }

    MAction = bar->addMenu(QStringLiteral("&Выполнить"));
    MAction->setObjectName(QStringLiteral("MAction"));
    // An empty key sequence leaves any shortcut on the action as it is.
    auto add = [](QMenu* menu, QAction* a, const QKeySequence& key = {}) {
        if (!key.isEmpty())
            a->setShortcut(key);
        menu->addAction(a);
        return a;
    };
    MFind =
        add(MAction, command("MFind", "Найти код", 0, &TZanForm::MFindClick), Qt::ALT | Qt::Key_F7);
    MContext = add(MAction, command("MContext", "Найти часть кода", 10, &TZanForm::MContextClick),
                   Qt::CTRL | Qt::Key_F7);
    MGNFind = add(MAction,
                  command("MGNFind", "Найти контекст в наименованиях группировок", 10,
                          &TZanForm::MGNFindClick),
                  Qt::CTRL | Qt::Key_F8);
    MGNIFind = add(
        MAction,
        command("MGNIFind", "Найти контекст вниз от текущего кода", 10, &TZanForm::MGNIFindClick),
        Qt::CTRL | Qt::Key_F9);
    MFCont =
        add(MAction, command("MFCont", "Продолжить поиск по контексту", 3, &TZanForm::MFContClick),
            Qt::Key_F3);
    MAction->addSeparator();
    MSearch = add(MAction, command("MSearch", "Контекстный поиск", 26, &TZanForm::MSearchClick));
    MSearchC = add(MAction, command("MSearchC", "Поиск в найденном", 26, &TZanForm::MSearchCClick));
    MAction->addSeparator();
    MDel = add(MAction, command("MDel", "Удалить код", 17, &TZanForm::MDelClick), Qt::Key_Delete);
    MSDel = add(MAction, command("MSDel", "Удалить отмеченные коды", 20, &TZanForm::MSDelClick),
                Qt::CTRL | Qt::Key_Delete);
    MUDel = add(MAction, command("MUDel", "Удалить неотмеченные коды", 19, &TZanForm::MUDelClick),
                Qt::ALT | Qt::Key_Delete);
    MAction->addSeparator();
    MASel = add(MAction, command("MASel", "Отметить все коды", 13, &TZanForm::MASelClick));
    MNSel = add(MAction, command("MNSel", "Снять все отметки", 14, &TZanForm::MNSelClick));
    MISel = add(MAction, command("MISel", "Инвертировать отметки", 11, &TZanForm::MISelClick));
    MAction->addSeparator();
    MGDown =
        add(MAction, command("MGDown", "Перейти на следующий уровень", 16, &TZanForm::MGDownClick));
    MGUp = add(MAction, command("MGUp", "Перейти на предыдущий уровень", 12, &TZanForm::MGUpClick));
    MGTop = add(MAction, command("MGTop", "Перейти на верхний уровень", 18, &TZanForm::MGTopClick));
    MAction->addSeparator();
    MAllDownSel =
        add(MAction, command("MAllDownSel", "Показать и отметить все коды ниже по иерархии", 23,
                             &TZanForm::MAllDownSelClick));
    MAllDownUn = add(MAction, command("MAllDownUn", "Снять отметки со всех кодов ниже по иерархии",
                                      22, &TZanForm::MAllDownUnClick));
    MAllDownCodes = add(MAction, command("MAllDownCodes", "Вывести все коды ниже по иерархии", 21,
                                         &TZanForm::MAllDownCodesClick));
    MAction->addSeparator();
    MUndo = add(MAction, command("MUndo", "Откат списка", 6, &TZanForm::MUndoClick),
                Qt::CTRL | Qt::Key_Z);
    // Disabled until there is a change of the list to undo.
    MUndo->setEnabled(false);
    MAction->addSeparator();
    MClassifier = add(
        MAction, command("MClassifier", "Другой классификатор…", -1, &TZanForm::MClassifierClick));
    MExit = add(MAction, command("MExit", "Выход", 8, &TZanForm::MExitClick), Qt::ALT | Qt::Key_F4);

    MReport = bar->addMenu(QStringLiteral("&Отчет"));
    MReport->setObjectName(QStringLiteral("MReport"));
    MReportForm =
        add(MReport, command("MReportForm", "Формировать отчет", 7, &TZanForm::MReportFormClick));
    MReportCatalog = add(
        MReport, command("MReportCatalog", "Каталог отчетов", 1, &TZanForm::MReportCatalogClick));

    MList = bar->addMenu(QStringLiteral("&Список"));
    MList->setObjectName(QStringLiteral("MList"));
    MLSave = add(MList, command("MLSave", "Сохранить", 2, &TZanForm::MLSaveClick));
    MLLoad = add(MList, command("MLLoad", "Загрузить", 1, &TZanForm::MLLoadClick));

    MView = bar->addMenu(QStringLiteral("&Вид"));
    MView->setObjectName(QStringLiteral("MView"));
    MVI = add(MView, toggleCommand("MVI", "Иерархия", &TZanForm::MVIClick));
    MVO = add(MView, toggleCommand("MVO", "Наименования группировок", &TZanForm::MVOClick));
    MVE = add(MView,
              toggleCommand("MVE", QString::fromUtf16(DesignDescriptionMenu), &TZanForm::MVEClick));
    MTreeView =
        add(MView, toggleCommand("MTreeView", "Дерево Иерархии Кодов", &TZanForm::MTreeViewClick));
    // Hierarchy and group names start checked, while descriptions and the tree start unchecked,
    // matching StringGrid2 and GBTree starting hidden.
    MVI->setChecked(true);
    MVO->setChecked(true);
    MView->addSeparator();
    MOptions = add(MView, command("MOptions", "Настройки", 25, &TZanForm::MOptionsClick));
    MFont = add(MView, command("MFont", "Шрифт", 15, &TZanForm::MFontClick));

    MHelp = bar->addMenu(QStringLiteral("&Помощь"));
    MHelp->setObjectName(QStringLiteral("MHelp"));
    MContent = add(MHelp, command("MContent", "Содержание", 24, &TZanForm::MContentClick));
    MKeyboard =
        add(MHelp, command("MKeyboard", "Клавиши управления", -1, &TZanForm::MKeyboardClick));
    MDoc = add(MHelp, command("MDoc", "Документация", 5, &TZanForm::MDocClick));
    MHelp->addSeparator();
    MAbout = add(MHelp, command("MAbout", "О программе", -1, &TZanForm::MAboutClick));

    // Tool buttons of their own, without a menu item.
    TBPrint = command("TBPrint", "Печать наименований группировок", 4, &TZanForm::TBPrintClick);
    TBClip = command("TBClip", "Забрать в буфер обмена наименования группировок", 9,
                     &TZanForm::TBClipClick);
}

void TZanForm::createToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // With the bar fixed in place, its view action hidden and its context menu blocked, the user
    // cannot move or hide the tool bar.
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar1->toggleViewAction()->setVisible(false);
    // An empty fixed-width widget shifts the first button px(10) from the window edge.
    auto* indent = new QWidget(ToolBar1);
    indent->setFixedWidth(px(10));
    ToolBar1->addWidget(indent);
    // Tool button, the command it runs, and its hint.
    const struct {
        const char* button;
        QAction* action;
        const char* hint;
    } buttons[] = {
        {"TBOpen", MLLoad, "Загрузить список"},
        {"TBSave", MLSave, "Сохранить список"},
        {"TBPrint", TBPrint, "Печать наименований\nгруппировок"},
        {"TBClip", TBClip, "Забрать в буфер обмена\nнаименования группировок"},
        {nullptr, nullptr, nullptr},
        {"TBTop", MGTop, "Верхний уровень"},
        {"TBPrior", MGUp, "Предыдущий уровень"},
        {"TBNext", MGDown, "Следующий уровень"},
        {nullptr, nullptr, nullptr},
        {"TBAllDown", MAllDownSel, "Показать и отметить все\nкоды ниже по иерерхии"},
        {"TBAllDownUn", MAllDownUn, "Снять отметки со всех\nкодов ниже по иерархии"},
        {nullptr, nullptr, nullptr},
        {"TBFind", MFind, "Поиск кода"},
        {"TBContext", MContext, "Найти часть кода"},
        {"TBF3", MFCont, "Найти далее"},
        {"TBCSearch", MSearch, "Контекстный поиск"},
        {nullptr, nullptr, nullptr},
        {"TBSelect", MASel, "Отметить все коды"},
        {"TBUnselect", MNSel, "Снять отметки"},
        {"TBReverse", MISel, "Инвертировать отметки"},
        {nullptr, nullptr, nullptr},
        {"TBDelete", MDel, "Удалить текущий код"},
        {"TBSelDel", MSDel, "Удалить отмеченные коды"},
        {"TBUnSelDel", MUDel, "Удалить неотмеченные коды"},
        {nullptr, nullptr, nullptr},
        {"TBExit", MExit, "Выход"},
    };
    for (const auto& b : buttons) {
        if (!b.button) {
            ToolBar1->addSeparator();
            continue;
        }
        // The hint lives on the command itself: menus do not show it, the button does.
        b.action->setToolTip(QString::fromUtf8(b.hint));
        ToolBar1->addAction(b.action);
        // The button the bar creates for the action is renamed after the table entry, which lets
        // toolButton() find it later.
        QWidget* button = ToolBar1->widgetForAction(b.action);
        button->setObjectName(QString::fromLatin1(b.button));
        button->setFocusPolicy(Qt::NoFocus);
    }
}

// Looks the button up by the name set in createToolBar; findChild gives nullptr for a name that is
// not there.
QToolButton* TZanForm::toolButton(const QString& name) const {
    return ToolBar1->findChild<QToolButton*>(name);
}

void TZanForm::createWorkingArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // RxSplitter5 gets three children in creation order: the list panel (0), the code panel (1)
    // and the report panel (2).
    RxSplitter5 = new QSplitter(Qt::Horizontal, central);
    RxSplitter5->setObjectName(QStringLiteral("RxSplitter5"));
    RxSplitter5->setHandleWidth(px(5));
    RxSplitter5->setChildrenCollapsible(false);

    createListPanel();
    createCodePanel();
    createReportPanel();

    // Only the code panel takes extra width; the report panel starts at width 0 as well as hidden.
    RxSplitter5->setStretchFactor(1, 1);
    RxSplitter5->setSizes({px(109), px(520), 0});
    // A stretch of 1 gives all spare height to the splitter, so the status line added later keeps
    // its own height.
    layout->addWidget(RxSplitter5, 1);
    setCentralWidget(central);
}

// Left: the working list.
void TZanForm::createListPanel() {
    Panel2 = loweredPanel(RxSplitter5);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(3, 3, 3, 3);
    GroupBox1 = new QGroupBox(QStringLiteral("Список"), Panel2);
    p2->addWidget(GroupBox1);
    auto* g1 = new QVBoxLayout(GroupBox1);
    g1->setContentsMargins(2, 2, 2, 2);
    RxDBGrid1 = new QTableView(GroupBox1);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    // The model reads the session's query through a pointer, so the grid shows whatever that query
    // holds.
    DataSource1 = new WorkingListModel(&m_session.ADOQuery1, this);
    RxDBGrid1->setModel(DataSource1);
    RxDBGrid1->setItemDelegate(new MarkDelegate(RxDBGrid1));
    RxDBGrid1->setVerticalHeader(new RowIndicatorHeader(RxDBGrid1));
    RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    RxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid1->setShowGrid(false);
    RxDBGrid1->horizontalHeader()->hide();
    RxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Column width and row height follow the font (FitSizesToContent).
    RxDBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RxDBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the view and its viewport are filtered because keys and mouse events arrive at
    // different objects.
    RxDBGrid1->installEventFilter(this);
    RxDBGrid1->viewport()->installEventFilter(this);
    g1->addWidget(RxDBGrid1);
}

// Right: the hierarchy panel, the description grid, the tree and the names panel.
void TZanForm::createCodePanel() {
    Panel1 = loweredPanel(RxSplitter5);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(3, 3, 3, 3);
    RxSplitter3 = new QSplitter(Qt::Vertical, Panel1);
    RxSplitter3->setObjectName(QStringLiteral("RxSplitter3"));
    RxSplitter3->setHandleWidth(px(5));
    RxSplitter3->setChildrenCollapsible(false);
    p1->addWidget(RxSplitter3);

    // The level grid has 3 columns and 6 rows. The description grid has 2 columns and 2 rows,
    // where column 1 is filled by FillDescriptionPanel and showSingleRow picks row 0 or 1.
    StringGrid1 = textGrid(RxSplitter3, 3, 6, px(24));
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setMinimumHeight(px(30));
    StringGrid2 = textGrid(RxSplitter3, 2, 2, px(24));
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    StringGrid2->horizontalHeader()->setDefaultSectionSize(px(128));
    StringGrid2->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid2->setMinimumHeight(px(30));
    StringGrid2->hide();
    createTreeAndNames();
    // Index 2 of RxSplitter3 is RxSplitterTree, created after the two grids, so extra height goes
    // to the tree and names; the starting heights are 154, 54 and 300 design pixels.
    RxSplitter3->setStretchFactor(2, 1);
    RxSplitter3->setSizes({px(154), px(54), px(300)});
}

void TZanForm::createTreeAndNames() {
    RxSplitterTree = new QSplitter(Qt::Horizontal, RxSplitter3);
    RxSplitterTree->setObjectName(QStringLiteral("RxSplitterTree"));
    RxSplitterTree->setHandleWidth(px(5));
    RxSplitterTree->setChildrenCollapsible(false);
    GBTree = new QGroupBox(QStringLiteral("Дерево Иерархии Кодов"), RxSplitterTree);
    GBTree->setObjectName(QStringLiteral("GBTree"));
    auto* gt = new QVBoxLayout(GBTree);
    gt->setContentsMargins(2, 2, 2, 2);
    TreeView1 = new QTreeView(GBTree);
    TreeView1->setHeaderHidden(true);
    // One indent step is about three letters wide, whatever the font.
    TreeView1->setIndentation(TreeView1->fontMetrics().averageCharWidth() * 3);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gt->addWidget(TreeView1);
    GBTree->hide();
    GroupBox2 = new QGroupBox(QStringLiteral("Наименования группировок"), RxSplitterTree);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* gb2 = new QVBoxLayout(GroupBox2);
    gb2->setContentsMargins(2, 2, 2, 2);
    RichEdit1 = new NamesPanelView(GroupBox2);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // Takes the focus on a click (no tab stop), so its lines can be selected and
    // copied; the list's keys then do nothing. Long names wrap: no sideways scrolling.
    RichEdit1->setFocusPolicy(Qt::ClickFocus);
    RichEdit1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RichEdit1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont namesFont = RichEdit1->font();
    // A pixel size rather than a point size, scaled by px, so the names keep their design size at
    // any dpi.
    namesFont.setPixelSize(px(12));
    RichEdit1->setFont(namesFont);
    gb2->addWidget(RichEdit1);
    // Extra width goes to the names panel; the tree, hidden at first, keeps 204 design pixels.
    RxSplitterTree->setStretchFactor(1, 1);
    RxSplitterTree->setSizes({px(204), px(400)});
}

// Shown instead of the working area while a report document is viewed: text to
// read and select, with no links to follow.
void TZanForm::createReportPanel() {
    // The third child of RxSplitter5; it stays hidden until a report is viewed.
    OleContainer1 = new QTextEdit(RxSplitter5);
    OleContainer1->setObjectName(QStringLiteral("OleContainer1"));
    OleContainer1->setReadOnly(true);
    OleContainer1->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    // Without focus, the list grid's keys stay with the list while a report is shown.
    OleContainer1->setFocusPolicy(Qt::NoFocus);
    OleContainer1->hide();
}

void TZanForm::createStatusLine() {
    // Added to the central layout after RxSplitter5, so the line sits below the working area.
    Panel3 = new QFrame(centralWidget());
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* row = new QHBoxLayout(Panel3);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(2);
    StatusBar1 = new QFrame(Panel3);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* panels = new QHBoxLayout(StatusBar1);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(2);
    // Widths and the height of the line follow the font and the counts (fitStatusLine).
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(StatusBar1);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setContentsMargins(2, 0, 2, 0);
        StatusPanels[i] = l;
        panels->addWidget(l);
    }
    StatusPanels[0]->setText(QStringLiteral("Кодов: 0"));
    StatusPanels[1]->setText(QStringLiteral("Выделено: 0"));
    row->addWidget(StatusBar1);
    ProgressBar1 = new QProgressBar(Panel3);
    // The bar works in percent, from 0 to 100, and is given all spare width in the row.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    row->addWidget(ProgressBar1, 1);
    RxClock1 = new QLabel(Panel3);
    RxClock1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    RxClock1->setAlignment(Qt::AlignCenter);
    row->addWidget(RxClock1);
    centralWidget()->layout()->addWidget(Panel3);

    m_clockTimer = new QTimer(this);
    auto tick = [this] {
        // "H" gives the hour without a leading zero, for example 9:05:07.
        RxClock1->setText(QTime::currentTime().toString(QStringLiteral("H:mm:ss")));
    };
    connect(m_clockTimer, &QTimer::timeout, this, tick);
    // Runs once at once, so the clock is not blank for the first second before the timer fires.
    tick();
    m_clockTimer->start(1000);
}

// The panel must be 0, 1 or 2, the three labels created in createStatusLine.
QString TZanForm::statusText(int panel) const {
    return StatusPanels[panel]->text();
}

void TZanForm::setStatusText(int panel, const QString& text) {
    QLabel* label = StatusPanels[panel];
    // Only a new, non-empty text in panel 2 counts: setting "Каталог занят. Ждите..." over an
    // empty panel repaints, setting it again does not, and a count in panel 0 never does.
    const bool appears = panel == 2 && !text.isEmpty() && text != label->text();
    label->setText(text);
    // Long work follows a "… Ждите..." text in the last panel without returning to
    // the event loop, so that text is painted now rather than after the work is done.
    // Counts and a cleared panel wait for the window's next paint: painting now would
    // paint everything the command has changed so far, and then again after it.
    if (appears && label->isVisible())
        label->repaint();
}

} // namespace zedo
