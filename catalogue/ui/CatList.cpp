/*
 * Shows the saved lists or reports of one classifier from the CatalogueStore in a grid, and runs
 * the menu, Enter and double-click commands on the current row. Each command goes through
 * runWindowCommand, which wraps it in runCommand and counts nesting in m_commandDepth. A window
 * activation that arrives during a command is held in m_activatedInCommand and replayed once the
 * outermost command ends. FormActivate resets the mode, the flags and the grid, and reloads the
 * catalogue; Reactivate does the same and keeps the current entry. Loading a list hands it to the
 * ListLoader in the chosen LoadMode and closes the dialog through done, which always ends in
 * FormClose.
 */
#include "catalogue/ui/CatList.h"

#include "catalogue/CatalogueEntriesModel.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/ui/CatalogueRefusal.h"
#include "catalogue/ui/FCopyFile.h"
#include "platform/FileKind.h"
#include "platform/Platform.h"
#include "platform/ui/CommandBoundary.h"
#include "platform/ui/DialogPlatform.h"
#include "search/FoundCodesModel.h"
#include "search/ui/SearchCode.h"

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <optional>

namespace zedo {

namespace {

// FormClose shows this when ResultNotEmpty is false, that is, when the last load did not end in
// ListLoader::Outcome::Loaded.
const QString EmptyResultText =
    QStringLiteral("Результирующий список пуст.\r\nБудет восстановлен текущий");

// Index i holds the name of load mode i + 1; createMenu, SetLoadMode and FormActivate all index it
// that way.
const QString ModeNames[] = {QStringLiteral("Заменить"), QStringLiteral("Объединить"),
                             QStringLiteral("Пересечь"), QStringLiteral("Исключить")};

// Keeps the grid from repainting while the catalogue changes under it, whatever
// the statements do.
class FrozenGrid {
public:
    // Updates are switched off here and back on in the destructor, so the grid repaints again even
    // when a store call throws.
    explicit FrozenGrid(QWidget* grid) : m_grid(grid) { m_grid->setUpdatesEnabled(false); }
    ~FrozenGrid() { m_grid->setUpdatesEnabled(true); }
    // Not copyable, so exactly one object switches updates back on.
    FrozenGrid(const FrozenGrid&) = delete;
    FrozenGrid& operator=(const FrozenGrid&) = delete;

private:
    QWidget* m_grid;
};

// Counts the commands of the window under way, whatever way each ends.
class CommandScope {
public:
    // Increments and decrements come in pairs even if the command throws, so m_commandDepth
    // returns to its outer value; nested commands raise it above 1.
    explicit CommandScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~CommandScope() { --m_depth; }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    int& m_depth;
};

} // namespace

// Layout order is menu bar, grid, codes panel, status bar; the grid and the panel both stretch,
// but only one of them is visible at a time.
TListCatalog::TListCatalog(CatalogueStore& catalogue, WorkingList& work, QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_loader(work) {
    setWindowTitle(QStringLiteral("Каталог списков"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    createMenu();
    createViews();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel1, 1);
    layout->addWidget(StatusBar1);
    // The grid shows first; MSViewClick swaps it for the panel and MReturnClick swaps them back.
    Panel1->hide();
    const QFontMetrics fm = fontMetrics();
    // A starting size of 100 average characters by 24 lines; fitWidth widens the window later to
    // fit the columns.
    resize(fm.averageCharWidth() * 100, fm.height() * 24);
}

TListCatalog::~TListCatalog() = default;

void TListCatalog::createMenu() {
    MainMenu = new QMenuBar(this);
    // Routes each menu handler through runWindowCommand, so an activation during the handler waits
    // until it ends.
    const auto on = [this](QAction* action, void (TListCatalog::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runWindowCommand([&] { (this->*handler)(); }); });
    };
    MInfo = MainMenu->addAction(QStringLiteral("Информация"));
    on(MInfo, &TListCatalog::MInfoClick);

    MMode = MainMenu->addMenu(QStringLiteral("Режим"));
    auto* modes = new QActionGroup(this);
    modes->setExclusive(true);
    // Pointers to the members let the loop store each new action: i = 0 fills MMr (mode 1), and so
    // on up to i = 3, which fills MMe (mode 4).
    std::array<QAction**, 4> items{&MMr, &MMi, &MMc, &MMe};
    for (int i = 0; i < 4; ++i) {
        QAction* item = MMode->addAction(ModeNames[i]);
        item->setCheckable(true);
        modes->addAction(item);
        // Mode items call SetLoadMode directly rather than through runWindowCommand.
        connect(item, &QAction::triggered, this, [this, i] { SetLoadMode(i + 1); });
        *items[std::size_t(i)] = item;
    }
    MMr->setChecked(true);

    MService = MainMenu->addMenu(QStringLiteral("Сервис"));
    MSView = MService->addAction(QStringLiteral("Просмотреть"));
    MSCopy = MService->addAction(QStringLiteral("Копировать"));
    MSMove = MService->addAction(QStringLiteral("Переместить"));
    MSDel = MService->addAction(QStringLiteral("Удалить"));
    MSFind = MService->addAction(QStringLiteral("Найти"));
    on(MSView, &TListCatalog::MSViewClick);
    on(MSCopy, &TListCatalog::MSCopyClick);
    on(MSMove, &TListCatalog::MSMoveClick);
    on(MSDel, &TListCatalog::MSDelClick);
    on(MSFind, &TListCatalog::MSFindClick);

    MReturn = MainMenu->addAction(QStringLiteral("Возврат"));
    // Shown only while a list's codes are being viewed.
    MReturn->setVisible(false);
    MHelp = MainMenu->addAction(QStringLiteral("Помощь"));
    MExit = MainMenu->addAction(QStringLiteral("Выход"));
    on(MReturn, &TListCatalog::MReturnClick);
    on(MHelp, &TListCatalog::MHelpClick);
    on(MExit, &TListCatalog::MExitClick);
}

void TListCatalog::createViews() {
    const QFontMetrics fm = fontMetrics();
    // A third of a line is added as padding; a font 15 px high gives rows 20 px high.
    const int rowHeight = fm.height() + fm.height() / 3;

    DataSource2 = new CatalogueEntriesModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource2);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Column widths measure every row, not a sample: no name or count is ever cut.
    DBGrid1->verticalHeader()->setResizeContentsPrecision(-1);
    // The current row shows by its highlight; row numbers would only take room.
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter take Enter and Return before the grid handles them.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { runWindowCommand([&] { OpenCurrentEntry(); }); });

    Panel1 = new QWidget(this);
    ListCodes = new FoundCodesModel(this);
    ListBox1 = new QTableView(Panel1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setModel(ListCodes);
    ListBox1->horizontalHeader()->hide();
    ListBox1->verticalHeader()->hide();
    // Fixed sections: a list of any length shows at once.
    ListBox1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListBox1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListBox1->verticalHeader()->setDefaultSectionSize(rowHeight);
    ListBox1->setShowGrid(false);
    ListBox1->setWordWrap(false);
    // Codes are never shortened; MSViewClick sets the column width from the widest code.
    ListBox1->setTextElideMode(Qt::ElideNone);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ListBox1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    // Wide enough for the longest mode.
    StatusPanel0->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Режим: Объединить")) +
                                  fm.averageCharWidth() * 3);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel0);
    // The count label takes the rest of the bar; the mode label keeps its minimum width.
    StatusBar1->addWidget(StatusPanel1, 1);
}

// ---- Showing ----------------------------------------------------------------------------

void TListCatalog::FormActivate() {
    // Brings the grid back when the window was left in the list-viewing state.
    MReturnClick();
    // The mode and the result flag are reset on every showing, so nothing from an earlier showing
    // carries over.
    LoadMode = 1;
    ResultNotEmpty = true;
    EntryNoun = ListMode ? QStringLiteral("Список") : QStringLiteral("Отчет");
    MMode->menuAction()->setVisible(ListMode);
    // The code count column is shown for lists only.
    DBGrid1->setColumnHidden(CatalogueEntriesModel::CodeNum, !ListMode);
    StatusPanel0->setText(ListMode ? QStringLiteral("Режим: ") + ModeNames[0] : QString());
    // The catalogue is loaded and the columns fitted before fitWidth, which sums the fitted column
    // widths.
    OpenCatalogue();
    MMr->setChecked(true);
    fitWidth();
    // The window is open and fresh, so the activation that follows this showing does not run it
    // again.
    m_open = true;
    m_stale = false;
}

void TListCatalog::Reactivate() {
    // The entry is copied before FormActivate reloads the catalogue, so the match below compares
    // the values from before the reload.
    const CatalogueEntry* shown = currentEntry();
    const std::optional<CatalogueEntry> current =
        shown ? std::optional<CatalogueEntry>(*shown) : std::nullopt;
    FormActivate();
    if (!current)
        return;
    // Matches on path, name and extension only; with no match, the first row that OpenCatalogue
    // selected stays current.
    const auto& entries = DataSource2->entries();
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const CatalogueEntry& e = entries[row];
        if (e.Path == current->Path && e.Name == current->Name && e.Ext == current->Ext) {
            selectRow(int(row));
            return;
        }
    }
}

bool TListCatalog::event(QEvent* event) {
    // The base handler runs first and its result is returned unchanged; the flags are only
    // observed.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowDeactivate)
        m_stale = true;
    else if (event->type() == QEvent::WindowActivate)
        windowActivated();
    return handled;
}

void TListCatalog::windowActivated() {
    // The first activation of a showing follows the FormActivate of the main window.
    if (!m_open || !m_stale)
        return;
    // A box of a command closed: re-reading now would change the current entry
    // under the command, which then would act on another one.
    if (m_commandDepth > 0) {
        // runWindowCommand replays this activation after the outermost command returns.
        m_activatedInCommand = true;
        return;
    }
    // Outside any command, the activation reloads at once, still at the command boundary.
    runCommand([this] { Reactivate(); });
}

void TListCatalog::runWindowCommand(const std::function<void()>& work) {
    // The inner block ends CommandScope before the check, so m_commandDepth is back at the outer
    // level.
    runCommand([&] {
        {
            CommandScope busy(m_commandDepth);
            work();
        }
        // Only the outermost command (depth 0) replays a held activation; a nested one leaves the
        // flag for its caller.
        if (m_commandDepth > 0 || !m_activatedInCommand)
            return;
        // Cleared first, so one held activation causes exactly one Reactivate.
        m_activatedInCommand = false;
        // The window became active again during the command and is still open.
        if (m_open)
            Reactivate();
    });
}

// Wide enough for every column where the screen allows; a width the user gave
// the window stays when it is larger. Where the screen is too narrow, the folder
// and the comment give up room (they are shown whole in their tooltips), so that
// the columns after them, the count last, stay in view.
void TListCatalog::fitWidth() {
    // The width needed is both frames, a vertical scroll bar and every visible column.
    int needed = 2 * DBGrid1->frameWidth() + DBGrid1->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < DataSource2->columnCount(); ++column) {
        if (!DBGrid1->isColumnHidden(column))
            needed += DBGrid1->horizontalHeader()->sectionSize(column);
    }
    // With no screen, the limit is the need itself and the screen counts as wide as the need or
    // the window.
    int limit = needed;
    int screenWidth = std::max(needed, width());
    if (const QScreen* s = screen()) {
        screenWidth = s->availableGeometry().width();
        // Nine tenths of the available width; on a 1920 px screen the limit is 1728.
        limit = screenWidth * 9 / 10;
    }
    // Width 800 on a 1920 screen gives a target of 1728; a need of 2000 then asks the long columns
    // for 272.
    const int target = std::min(std::max(width(), limit), screenWidth);
    if (needed > target)
        needed -= shrinkLongColumns(needed - target);
    // The need, capped at the limit, but never narrower than the current width nor wider than the
    // screen: a need of 1000 at width 800 gives max(800, min(1000, 1728)) = 1000.
    resize(std::min(std::max(width(), std::min(needed, limit)), screenWidth), height());
}

int TListCatalog::shrinkLongColumns(int excess) {
    QHeaderView* header = DBGrid1->horizontalHeader();
    const int chars = DBGrid1->fontMetrics().averageCharWidth();
    int taken = 0;
    // The comment gives room first, then the folder only if excess remains.
    for (const int column :
         {int(CatalogueEntriesModel::Comment), int(CatalogueEntriesModel::Path)}) {
        const int size = header->sectionSize(column);
        // With 7 px characters and a title hint of 50 px, a column keeps at least 70 px.
        const int least = std::max(header->sectionSizeHint(column), chars * 10);
        // Never more than the excess still left, and zero for a column already at or below its
        // least width.
        const int cut = std::min(excess - taken, std::max(0, size - least));
        header->resizeSection(column, size - cut);
        taken += cut;
    }
    return taken;
}

void TListCatalog::OpenCatalogue() {
    // The rows are selected by the classifier's keyword, with the list type or the report type
    // according to ListMode.
    DataSource2->setEntries(m_catalogue.SelectEntries(
        CatalogueKeyword, ListMode ? CatalogueEntry::ListType : CatalogueEntry::ReportType));
    StatusPanel1->setText(countText());
    fitColumns();
    // selectRow ignores row 0 when the catalogue is empty.
    selectRow(0);
}

QString TListCatalog::countText() const {
    return (ListMode ? QStringLiteral("Количество списков: ")
                     : QStringLiteral("Количество отчетов: ")) +
           QString::number(DataSource2->count());
}

// Every column as wide as its title and its longest value, so that no name or count
// is cut; a long folder or comment is capped and shown whole in its tooltip.
void TListCatalog::fitColumns() {
    const int chars = DBGrid1->fontMetrics().averageCharWidth();
    QHeaderView* header = DBGrid1->horizontalHeader();
    // Stretching is off while measuring, so the last column gets its content width; it is switched
    // back on after the caps.
    header->setStretchLastSection(false);
    DBGrid1->resizeColumnsToContents();
    // Caps in average characters; with 7 px characters the folder is held to 315 px and the
    // comment to 350 px, and a narrower column is left as is.
    const int caps[][2] = {{CatalogueEntriesModel::Path, 45}, {CatalogueEntriesModel::Comment, 50}};
    for (const auto& cap : caps)
        header->resizeSection(cap[0], std::min(header->sectionSize(cap[0]), chars * cap[1]));
    header->setStretchLastSection(true);
}

void TListCatalog::selectRow(int row) {
    // Rows out of range, including -1 and any row of an empty catalogue, are ignored.
    if (row < 0 || row >= DataSource2->count())
        return;
    DBGrid1->setCurrentIndex(DataSource2->index(row, 0));
    DBGrid1->selectRow(row);
}

const CatalogueEntry* TListCatalog::currentEntry() const {
    return DataSource2->entryAt(DBGrid1->currentIndex().row());
}

QString TListCatalog::EntryFileName() const {
    const CatalogueEntry* e = currentEntry();
    // An entry with empty path, name and extension yields an empty name, which every caller treats
    // as nothing to act on.
    if (!e || (e->Path.isEmpty() && e->Name.isEmpty() && e->Ext.isEmpty()))
        return {};
    return e->fullFileName();
}

void TListCatalog::SetLoadMode(int mode) {
    LoadMode = mode;
    const std::array items{MMr, MMi, MMc, MMe};
    // mode - 1 indexes both this array and ModeNames, so mode must be 1 to 4.
    items[std::size_t(mode - 1)]->setChecked(true); // the group unchecks the others
    StatusPanel0->setText(QStringLiteral("Режим: ") + ModeNames[mode - 1]);
}

bool TListCatalog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        // Enter and Return are consumed, so the grid does not handle them too; other keys pass on
        // to the base filter.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runWindowCommand([&] { OpenCurrentEntry(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Entries ----------------------------------------------------------------------------

bool TListCatalog::entryFileExists(const QString& file) {
    const FileKind kind = fileKindOf(file);
    // Only a regular file counts as present.
    if (kind == FileKind::Regular)
        return true;
    // Something is there, only no file: the entry is not stale, and deleting it is
    // not what to ask.
    if (kind != FileKind::Missing) {
        platform().error(EntryNoun + u' ' + QDir::toNativeSeparators(file) +
                         QStringLiteral(" — не файл, а ") + fileKindName(kind) +
                         QStringLiteral(": открыть его нельзя."));
        return false;
    }
    // A missing file offers to delete the stale entry; the result is false whether the user agrees
    // or not.
    if (platform().confirm(EntryNoun + QStringLiteral(" был удален с диска вручную.\r\n") +
                           QStringLiteral("Удалить его из каталога?")))
        DeleteEntry();
    return false;
}

bool TListCatalog::DeleteEntry(const QString& aftermath) {
    const CatalogueEntry* current = currentEntry();
    if (!current)
        return false;
    CatalogueEntry entry = *current;
    // The change is made with the open classifier's keyword set on a copy of the row.
    entry.Keyword = CatalogueKeyword;
    // The grid stays frozen through both the delete and the reload, until this method returns.
    FrozenGrid frozen(DBGrid1);
    // The catalogue is re-read whether the delete was accepted or refused.
    const bool deleted = tellCatalogueChange(m_catalogue.deleteEntry(entry), aftermath);
    OpenCatalogue();
    return deleted;
}

void TListCatalog::OpenCurrentEntry() {
    const QString file = EntryFileName();
    if (file.isEmpty() || !entryFileExists(file))
        return;
    // A report entry is handed to the main window, and the text windows are hidden.
    if (!ListMode) {
        showReport(file, true);
        return;
    }
    // LoadMode 1 to 4 is passed on as a ListLoader::Mode.
    const ListLoader::Outcome outcome =
        m_loader.LoadListFile(file, CatalogueKeyword, ListLoader::Mode(LoadMode));
    // A file that could not be read, or a list of another classifier: the user was
    // told and may pick another entry.
    if (outcome == ListLoader::Outcome::NotLoaded)
        return;
    // Any other outcome that was not NotLoaded still closes the dialog, but FormClose then shows
    // EmptyResultText.
    ResultNotEmpty = outcome == ListLoader::Outcome::Loaded;
    done(QDialog::Accepted);
}

void TListCatalog::showReport(const QString& file, bool hideTexts) {
    // Without the callback, or when it fails, the dialog stays open.
    if (!openReport || !openReport(file))
        return;
    if (hideTexts && hideTextWindows)
        hideTextWindows();
    done(QDialog::Accepted);
}

void TListCatalog::MSViewClick() {
    const QString file = EntryFileName();
    if (file.isEmpty() || !entryFileExists(file))
        return;
    // Types are compared upper-cased, so "list" and "List" both count as lists; every other type
    // is shown as a report.
    if (currentEntry()->Type.toUpper() != QStringLiteral("LIST")) {
        showReport(file, false);
        return;
    }
    // In viewing mode only Return and Help stay in the menu, and the codes panel takes the grid's
    // place.
    StatusBar1->hide();
    for (QAction* a : {MInfo, MMode->menuAction(), MService->menuAction(), MExit})
        a->setVisible(false);
    MReturn->setVisible(true);
    Panel1->show();
    DBGrid1->hide();
    ListCodes->clear();
    // Nothing to show of a list that was not read (the user was told why).
    if (!m_loader.ReadListFile(file, CatalogueKeyword)) {
        MReturnClick();
        return;
    }
    // Unmarked codes first, then the marked ones; both look alike.
    QStringList codes = m_loader.ListUnselect.codes();
    codes += m_loader.ListSelect.codes();
    const QFontMetrics fm = ListBox1->fontMetrics();
    // The codes column is at least eight characters wide, plus two characters of padding.
    int widest = fm.averageCharWidth() * 8;
    for (const QString& code : codes)
        widest = std::max(widest, fm.horizontalAdvance(code));
    ListBox1->horizontalHeader()->setDefaultSectionSize(widest + fm.averageCharWidth() * 2);
    ListCodes->setCodes(std::move(codes));
    ListBox1->setFocus();
}

void TListCatalog::MReturnClick() {
    StatusBar1->show();
    // The mode menu is left out here and restored from ListMode below.
    for (QAction* a : {MInfo, MService->menuAction(), MExit})
        a->setVisible(true);
    // The report catalogue has no load modes.
    MMode->menuAction()->setVisible(ListMode);
    MReturn->setVisible(false);
    Panel1->hide();
    DBGrid1->show();
    DBGrid1->setFocus();
}

void TListCatalog::MInfoClick() {
    const CatalogueEntry* e = currentEntry();
    if (!e || e->Name.isEmpty())
        return;
    const QString gap = QStringLiteral("   ");
    // Path, name with extension, and creation date and time are separated by three spaces; the
    // counts and the comment follow on lines of their own.
    platform().message(QDir::toNativeSeparators(e->Path) + gap + e->Name + u'.' + e->Ext + gap +
                       e->CreateDate + gap + e->CreateTime + gap + QStringLiteral("\r\n") +
                       QStringLiteral(" Кодов      всего:   ") + QString::number(e->CodeNum) +
                       QStringLiteral("\r\n") + QStringLiteral("       отмеченных:   ") +
                       QString::number(e->SelCodeNum) + QStringLiteral("\r\n") +
                       QStringLiteral("Комментарий:   ") + e->Comment);
}

void TListCatalog::MSDelClick() {
    const QString file = EntryFileName();
    // Nothing is done for an empty row, or when the user declines.
    if (file.isEmpty() ||
        !platform().confirm(QStringLiteral("Удалить файл ") + QDir::toNativeSeparators(file) +
                            QStringLiteral(" ?")))
        return;
    // The file goes only with its entry: a file the catalogue still names stays.
    const QString shown = QDir::toNativeSeparators(file);
    // The store's refusal is reported with a line saying that the file was not deleted.
    const bool deleted = DeleteEntry(QStringLiteral("Файл %1 не удален.").arg(shown));
    // Updated even after a refusal, since DeleteEntry reloaded the catalogue anyway.
    StatusPanel1->setText(countText());
    if (!deleted)
        return;
    QFile gone(file);
    // A file already gone is no error.
    if (!gone.remove() && gone.exists())
        platform().error(QStringLiteral("Запись удалена из каталога, но файл %1 удалить не "
                                        "удалось: %2.")
                             .arg(shown, gone.errorString()));
}

void TListCatalog::MSCopyClick() {
    copyOrMove(false);
}

void TListCatalog::MSMoveClick() {
    copyOrMove(true);
}

void TListCatalog::copyOrMove(bool move) {
    const QString file = EntryFileName();
    if (file.isEmpty() || !entryFileExists(file))
        return;
    CatalogueEntry entry = *currentEntry();
    entry.Keyword = CatalogueKeyword;
    // The copy dialog works on the store directly, with the copied entry and the move flag.
    TCopyFileForm dialog(m_catalogue, this);
    dialog.setEntry(entry, move);
    dialogPlatform().runModal(&dialog);
    // After OK and after Cancel alike.
    OpenCatalogue();
}

void TListCatalog::MSFindClick() {
    TSearch dialog(this);
    dialog.setWindowTitle(ListMode ? QStringLiteral("Поиск списка")
                                   : QStringLiteral("Поиск отчета"));
    dialog.Label1->setText(EntryNoun + u':');
    if (dialogPlatform().runModal(&dialog) != QDialog::Accepted)
        return;
    // Called only after OK, and only when the main window set it.
    if (rememberSearchText)
        rememberSearchText(dialog.searchText());
    // The whole name, letter case ignored in every alphabet.
    const QString typed = dialog.typedText();
    const auto& entries = DataSource2->entries();
    for (std::size_t row = 0; row < entries.size(); ++row) {
        // The first row whose name matches becomes current; the path and extension are not
        // compared.
        if (QString::compare(entries[row].Name, typed, Qt::CaseInsensitive) == 0) {
            selectRow(int(row));
            return;
        }
    }
    // With no match, the current row stays where it was.
    platform().beep();
    platform().message(EntryNoun + QStringLiteral(" не найден"));
}

void TListCatalog::MHelpClick() {
    // Help opens on topic 2, only if the main window set the callback.
    if (openHelp)
        openHelp(2);
}

void TListCatalog::MExitClick() {
    done(QDialog::Rejected);
}

void TListCatalog::done(int result) {
    // Cleared before closing, so activation events during the close never run Reactivate.
    m_open = false;
    m_activatedInCommand = false;
    QDialog::done(result);
    // Runs after every close, because each way out of the dialog goes through done.
    FormClose();
}

void TListCatalog::FormClose() {
    if (!ResultNotEmpty)
        platform().message(EmptyResultText);
}

} // namespace zedo
