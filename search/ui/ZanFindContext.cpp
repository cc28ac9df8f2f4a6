/*
 * Builds and drives the modal context-search dialog: a menu bar of region, method and execute
 * commands, a text edit with a search button, and a table of found codes backed by
 * FoundCodesModel. A search reads the trimmed text, the checked regions and the union/intersection
 * choice, and asks ContextSearch for matching codes. If Latin typing finds nothing, it retries
 * with the text mapped to the Russian layout, then loads the codes into the model. An Execute
 * command turns the model's codes into FoundCodes and passes them with an operation to the
 * WorkingList, closing the dialog when the result is non-empty. FormActivate must run before each
 * showing, and the list's sizes follow the font through fitToFont and fitColumns.
 */
#include "search/ui/ZanFindContext.h"

#include "platform/Platform.h"
#include "platform/ui/CommandBoundary.h"
#include "search/FoundCodesModel.h"
#include "search/KeyboardLayout.h"
#include "worklist/WorkingList.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zedo {

namespace {

// Characters the search needs at least, blanks around the text not counted.
constexpr int MinimumTextLength = 3;
// Rows of found codes visible without scrolling.
constexpr int VisibleRows = 12;

// Texts for the user: EmptyText for a blank search, NothingFound after a search with no codes,
// IndexWait while the index is still being built, NothingToReplace for Replace with an empty list,
// and EmptyResult when an Execute command leaves an empty list.
const QString EmptyText = QStringLiteral("Строка поиска пуста...");
const QString NothingFound = QStringLiteral("Нет кодов, соответствующих заданным условиям поиска");
const QString IndexWait = QStringLiteral("Составляется словарь классификатора. Ждите...");
const QString NothingToReplace = QStringLiteral("Нет найденных кодов для замены");
const QString EmptyResult =
    QStringLiteral("Результирующий список пуст.\r\nБудет восстановлен текущий");

} // namespace

// The menu is built before the components because createComponents installs MainMenu as the
// layout's menu bar, and the region items need MFRegion.
TContextFinding::TContextFinding(WorkingList& work, Query& query, int classifierIndex,
                                 SaveCodeList saveCodeList, QWidget* parent)
    : QDialog(parent), m_work(work), m_search(query, classifierIndex),
      m_classifierIndex(classifierIndex), m_saveCodeList(std::move(saveCodeList)) {
    setWindowTitle(QStringLiteral("Контекстный поиск"));
    setModal(true);
    createMenu();
    createComponents();
}

// Widgets, actions and the model all have this dialog or one of its children as parent, so Qt
// deletes them and no manual deletes are needed.
TContextFinding::~TContextFinding() = default;

// ---- Building ------------------------------------------------------------------------

QAction* TContextFinding::command(QMenu* menu, const QString& name, const QString& caption,
                                  void (TContextFinding::*handler)()) {
    // A null menu puts the action straight on the menu bar, as done for Exit. Each trigger runs
    // its handler inside runCommand, so every menu command passes through the same boundary.
    auto* a = menu ? menu->addAction(caption) : MainMenu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this,
            [this, handler] { runCommand([&] { (this->*handler)(); }); });
    return a;
}

QAction* TContextFinding::regionItem(ContextSearch::Region region, const QString& name,
                                     const QString& caption) {
    // Stored in m_regions by region index so that FormActivate, BSearchClick and
    // CheckedRegionCount can walk every region in order.
    QAction* a = MFRegion->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    m_regions[region] = a;
    connect(a, &QAction::triggered, this, [this, a, region] {
        runCommand([&] {
            // The rule below decides on the state before the click, so Qt's flip is undone.
            a->setChecked(!a->isChecked());
            // Example: with only Group checked, a click on Group makes Qt uncheck it. It is
            // rechecked above, then RegionClick sees it checked with a count of 1 and leaves it
            // on.
            RegionClick(region);
        });
    });
    return a;
}

// Region items are independent check actions, kept from all being cleared by RegionClick. The two
// method items share an exclusive QActionGroup, so checking one unchecks the other.
void TContextFinding::createMenu() {
    MainMenu = new QMenuBar(this);
    MFRegion = MainMenu->addMenu(QStringLiteral("Область поиска"));
    MFRegion->setObjectName(QStringLiteral("MFRegion"));
    using R = ContextSearch::Region;
    MSRGroup = regionItem(R::Group, QStringLiteral("MSRGroup"),
                          QStringLiteral("Наименования группировок"));
    MSRDescription = regionItem(R::Description, QStringLiteral("MSRDescription"),
                                QStringLiteral("Описание группировки"));
    MSRExcl = regionItem(R::Excl, QStringLiteral("MSRExcl"), QStringLiteral("Исключения"));
    MSRIncl =
        regionItem(R::Incl, QStringLiteral("MSRIncl"), QStringLiteral("Группировка включает"));
    // Created without a caption; FormActivate sets the captions and visibility of the regions from
    // Description on, using the classifier's region items.
    MSRPost = regionItem(R::Post, QStringLiteral("MSRPost"), QString());
    // Group starts checked, so at least one region is on before any click.
    MSRGroup->setChecked(true);

    MFMethod = MainMenu->addMenu(QStringLiteral("Метод поиска"));
    MFMethod->setObjectName(QStringLiteral("MFMethod"));
    auto* method = new QActionGroup(this);
    method->setExclusive(true);
    MFOb = MFMethod->addAction(QStringLiteral("Объединение"));
    MFOb->setObjectName(QStringLiteral("MFOb"));
    MFPer = MFMethod->addAction(QStringLiteral("Пересечение"));
    MFPer->setObjectName(QStringLiteral("MFPer"));
    for (QAction* a : {MFOb, MFPer}) {
        a->setCheckable(true);
        method->addAction(a);
    }
    // Union is the default method; findCodes passes MFOb's state to the search.
    MFOb->setChecked(true);

    MFExec = MainMenu->addMenu(QStringLiteral("Выполнить"));
    MFExec->setObjectName(QStringLiteral("MFExec"));
    MFRepl = command(MFExec, QStringLiteral("MFRepl"), QStringLiteral("Заменить"),
                     &TContextFinding::MFReplClick);
    MFAdd = command(MFExec, QStringLiteral("MFAdd"), QStringLiteral("Объединить"),
                    &TContextFinding::MFAddClick);
    MFCross = command(MFExec, QStringLiteral("MFCross"), QStringLiteral("Пересечь"),
                      &TContextFinding::MFCrossClick);
    MFExcl = command(MFExec, QStringLiteral("MFExcl"), QStringLiteral("Исключить"),
                     &TContextFinding::MFExclClick);
    MFSave = command(MFExec, QStringLiteral("MFSave"), QStringLiteral("Записать на диск"),
                     &TContextFinding::MFSaveClick);
    // Execute stays disabled until showFound gets a non-empty result.
    MFExec->menuAction()->setEnabled(false);

    // Exit sits directly on the menu bar.
    MFExit = command(nullptr, QStringLiteral("MFExit"), QStringLiteral("Выход"),
                     &TContextFinding::MFExitClick);
}

void TContextFinding::createComponents() {
    ContextString = new QLineEdit(this);
    ContextString->setObjectName(QStringLiteral("ContextString"));
    BSearch = new QPushButton(QStringLiteral("Искать"), this);
    BSearch->setObjectName(QStringLiteral("BSearch"));
    // Enter belongs to the edit: it searches only when the button would.
    BSearch->setAutoDefault(false);
    // Disabled until the trimmed text reaches MinimumTextLength; ContextStringKeyUp re-evaluates
    // this on every text change.
    BSearch->setEnabled(false);
    connect(ContextString, &QLineEdit::textChanged, this,
            [this] { runCommand([&] { ContextStringKeyUp(); }); });
    connect(ContextString, &QLineEdit::returnPressed, this, [this] {
        if (BSearch->isEnabled())
            runCommand([&] { BSearchClick(); });
    });
    connect(BSearch, &QPushButton::clicked, this, [this] { runCommand([&] { BSearchClick(); }); });
    WordForms = new QCheckBox(QStringLiteral("слова в любой форме"), this);
    WordForms->setObjectName(QStringLiteral("WordForms"));

    GroupBox1 = new QGroupBox(QStringLiteral("Список найденных кодов"), this);
    // The model is parented to the dialog, and every search result passes through it.
    m_found = new FoundCodesModel(this);
    DList = new QTableView(GroupBox1);
    DList->setObjectName(QStringLiteral("DList"));
    DList->setModel(m_found);
    DList->horizontalHeader()->hide();
    DList->verticalHeader()->hide();
    // Fixed sections: the view never measures the rows, whatever their number.
    DList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DList->horizontalHeader()->setMinimumSectionSize(1);
    DList->verticalHeader()->setMinimumSectionSize(1);
    DList->setShowGrid(false);
    DList->setWordWrap(false);
    DList->setTextElideMode(Qt::ElideNone);
    DList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DList->setSelectionMode(QAbstractItemView::SingleSelection);
    DList->setSelectionBehavior(QAbstractItemView::SelectItems);
    DList->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    DList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on, because fitColumns always reserves the scroll bar's width; the list's width then
    // stays the same whether it has few rows or many.
    DList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Whatever fills the list, its columns follow.
    connect(m_found, &QAbstractItemModel::modelReset, this, &TContextFinding::fitColumns);
    auto* listLayout = new QVBoxLayout(GroupBox1);
    listLayout->addWidget(DList);

    Label1 = new QLabel(QStringLiteral("Кодов:"), this);
    Label2 = new QLabel(QStringLiteral("0"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    SearchedNote = new QLabel(this);
    SearchedNote->setObjectName(QStringLiteral("SearchedNote"));

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(ContextString, 1);
    searchRow->addWidget(BSearch);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(Label1);
    countRow->addWidget(Label2);
    countRow->addStretch(1);
    countRow->addWidget(SearchedNote);
    auto* layout = new QVBoxLayout(this);
    // The menu bar is placed above all rows of this layout.
    layout->setMenuBar(MainMenu);
    layout->addLayout(searchRow);
    layout->addWidget(WordForms);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(countRow);

    // The first sizes come from the current font; later font changes reach fitToFont through
    // changeEvent.
    fitToFont();
}

void TContextFinding::fitToFont() {
    const QFontMetrics fm = fontMetrics();
    // The edit gets room for about 40 average characters of the dialog's font.
    ContextString->setMinimumWidth(fm.averageCharWidth() * 40);
    const QFontMetrics listFm = DList->fontMetrics();
    // Row height is the list font's height plus a quarter, rounded down: a 16-pixel font gives 16
    // + 4 = 20-pixel rows.
    DList->verticalHeader()->setDefaultSectionSize(listFm.height() + listFm.height() / 4);
    fitColumns();
}

// Columns as wide as the widest code found, so that no code is ever cut; the
// view keeps room for all five columns beside its scroll bar.
void TContextFinding::fitColumns() {
    const QFontMetrics fm = DList->fontMetrics();
    // The floor of eight average characters gives an empty or short list usable columns: with an
    // average width of 7, the floor is 56 pixels, and 70 pixels after the two-character padding.
    int widest = fm.averageCharWidth() * 8;
    for (const QString& code : m_found->codes())
        widest = std::max(widest, fm.horizontalAdvance(code));
    const int column = widest + fm.averageCharWidth() * 2;
    DList->horizontalHeader()->setDefaultSectionSize(column);
    // The frame counts on both sides of the view.
    const int frame = 2 * DList->frameWidth();
    const int rows = DList->verticalHeader()->defaultSectionSize() * VisibleRows;
    // Width is Columns fixed columns plus the frame plus the scroll bar: with Columns at 5,
    // 70-pixel columns, a 1-pixel frame and a 15-pixel bar, that is 350 + 2 + 15 = 367.
    DList->setMinimumWidth(FoundCodesModel::Columns * column + frame +
                           DList->verticalScrollBar()->sizeHint().width());
    // Height shows VisibleRows rows plus the frame: 12 × 20 + 2 = 242 with 20-pixel rows.
    DList->setMinimumHeight(rows + frame);
    growToContent();
}

void TContextFinding::growToContent() {
    // The layout would redo itself only on a later event: the first search after a
    // change of font showed the old size, the button and the last columns cut off.
    // A hidden dialog takes its size when shown.
    if (!layout() || !isVisible())
        return;
    // Invalidating and then activating forces the layout to recompute now instead of on a later
    // event.
    layout()->invalidate();
    layout()->activate();
    // expandedTo only grows the dialog, so a size the user already enlarged is kept.
    resize(size().expandedTo(minimumSizeHint()));
}

// ---- Showing ----------------------------------------------------------------------------

void TContextFinding::FormActivate() {
    // Nothing here clears the edit, so the button state is recomputed from whatever text remains.
    ContextStringKeyUp();
    MFExec->menuAction()->setEnabled(false);
    // Only Group stays checked, the same start that createMenu gives.
    for (QAction* item : m_regions)
        item->setChecked(item == MSRGroup);
    m_found->clear();
    Label2->setText(QStringLiteral("0"));
    SearchedNote->clear();
    // Regions before Description keep their captions and visibility. From Description on, each
    // takes its classifier's visibility, and a blank caption keeps the current text.
    for (int r = ContextSearch::Description; r < ContextSearch::RegionCount; ++r) {
        const auto item = ContextSearch::regionItem(m_classifierIndex, ContextSearch::Region(r));
        if (!item.caption.isEmpty())
            m_regions[r]->setText(item.caption);
        m_regions[r]->setVisible(item.shown);
    }
}

void TContextFinding::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the edit on every showing, so typing can start at once.
    ContextString->setFocus();
}

void TContextFinding::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Children take the new font with this dialog; the sizes made from the old
    // one follow here.
    if (event->type() == QEvent::FontChange && DList)
        fitToFont();
}

// ---- Handlers -------------------------------------------------------------------------------

void TContextFinding::ContextStringKeyUp() {
    // Example: "  ab " trims to 2 characters, below 3, so the button stays off; "abc" turns it on.
    BSearch->setEnabled(ContextString->text().trimmed().size() >= MinimumTextLength);
}

int TContextFinding::CheckedRegionCount() const {
    // Counts over every region action, hidden ones included.
    return int(std::count_if(m_regions.begin(), m_regions.end(),
                             [](const QAction* a) { return a->isChecked(); }));
}

// Toggles a region but refuses to uncheck the last checked one, so at least one region stays on
// for the search.
void TContextFinding::RegionClick(ContextSearch::Region region) {
    QAction* item = m_regions[region];
    if (!item->isChecked())
        item->setChecked(true);
    else if (CheckedRegionCount() > 1)
        item->setChecked(false);
}

void TContextFinding::BSearchClick() {
    const QString text = ContextString->text().trimmed();
    // A direct call can bring text shorter than MinimumTextLength. Only empty text is refused
    // here, since the button and Enter are both gated on that length.
    if (text.isEmpty()) {
        platform().message(EmptyText);
        ContextString->setFocus();
        return;
    }
    // Snapshot of the region checks, indexed by region, passed to the search as they stand at this
    // click.
    ContextSearch::Regions checked{};
    for (int r = 0; r < ContextSearch::RegionCount; ++r)
        checked[r] = m_regions[r]->isChecked();
    QString note;
    QStringList found;
    {
        WaitCursor wait;
        // The words read at open may still be coming in: the first search waits for them.
        const QString shown = SearchedNote->text();
        if (m_search.indexBuilding()) {
            SearchedNote->setText(IndexWait);
            // repaint paints at once, because the search below blocks and a scheduled update would
            // come too late.
            SearchedNote->repaint();
        }
        // A refusal leaves what was shown as it was.
        try {
            m_search.setWordForms(WordForms->isChecked());
            found = findCodes(text, checked, note);
        } catch (...) {
            SearchedNote->setText(shown);
            // Rethrown after the note is restored, so the failure still reaches the caller.
            throw;
        }
    }
    // note stays empty unless the Russian-layout retry found codes, so an old note is cleared
    // here.
    SearchedNote->setText(note);
    showFound(std::move(found));
}

QStringList TContextFinding::findCodes(const QString& text, const ContextSearch::Regions& checked,
                                       QString& note) {
    // A null set means no restriction, so the whole classifier is searched; otherwise only the
    // working list's unmarked codes are searched.
    const CodeSet* among = WholeClassifier ? nullptr : &m_work.UnmarkedCodes();
    QStringList found = m_search.find(text, checked, MFOb->isChecked(), among);
    // The retry happens only when nothing was found and keyboard::typedInLatin accepts the text.
    if (!found.isEmpty() || !keyboard::typedInLatin(text))
        return found;
    const QString russian = keyboard::asRussian(text);
    found = m_search.find(russian, checked, MFOb->isChecked(), among);
    // note is set only when the retry finds codes; a failed retry returns the empty list with note
    // untouched.
    if (!found.isEmpty())
        note = keyboard::searchedNote(russian);
    return found;
}

void TContextFinding::showFound(QStringList codes) {
    const bool none = codes.isEmpty();
    m_found->setCodes(std::move(codes));
    // codes has been moved into the model, so the count is read from m_found.
    Label2->setText(QString::number(m_found->count()));
    // Nothing found leaves nothing to execute: replacing the list with no codes
    // would throw the user's list away.
    MFExec->menuAction()->setEnabled(!none);
    if (none)
        platform().message(NothingFound);
}

void TContextFinding::BuildFoundCodes() {
    // The model's codes are the only source, so FoundCodes reflects what the list shows at this
    // moment.
    FoundCodes = CodeSet::fromCodes(m_found->codes());
}

void TContextFinding::ApplyFoundCodes(Combine combine) {
    {
        WaitCursor wait;
        BuildFoundCodes();
        // The found codes always come in unmarked.
        Operation.SetIncomingCodes(FoundCodes);
        Operation.SetIncomingMarked(CodeSet());
        // An empty result leaves the sets unchanged: the current list is rebuilt.
        ResultNotEmpty = m_work.Combine(Operation, combine);
        // The found list is cleared whatever the result, so another command needs a new search.
        ClearFound();
    }
    CloseOrTellEmpty();
}

void TContextFinding::FinishCommand() {
    {
        WaitCursor wait;
        ClearFound();
        m_work.RebuildAndShow();
    }
    CloseOrTellEmpty();
}

void TContextFinding::ClearFound() {
    m_found->clear();
    Label2->setText(QStringLiteral("0"));
    MFExec->menuAction()->setEnabled(false);
}

void TContextFinding::CloseOrTellEmpty() {
    // On an empty result the dialog stays open with its found list already cleared.
    if (ResultNotEmpty)
        accept();
    else
        platform().message(EmptyResult);
}

void TContextFinding::MFReplClick() {
    // An empty replacement would make the list the top level, and without undo the
    // user's list would be gone.
    if (m_found->count() == 0) {
        platform().message(NothingToReplace);
        return;
    }
    // Replace runs only with at least one found code.
    ApplyFoundCodes(&TOperation::Replace);
}
void TContextFinding::MFAddClick() {
    ApplyFoundCodes(&TOperation::Add);
}
void TContextFinding::MFCrossClick() {
    ApplyFoundCodes(&TOperation::Cross);
}
void TContextFinding::MFExclClick() {
    ApplyFoundCodes(&TOperation::Exclude);
}

void TContextFinding::MFSaveClick() {
    BuildFoundCodes();
    // FoundCodes goes as the unmarked set, with an empty marked set, the list's count and zero
    // marked codes. Without a callback, nothing is written, but the dialog still closes.
    if (m_saveCodeList)
        m_saveCodeList(FoundCodes, CodeSet(), m_found->count(), 0);
    // Written or not, the found list has served: the dialog closes.
    ResultNotEmpty = true;
    FinishCommand();
}

void TContextFinding::MFExitClick() {
    // Closes the dialog as rejected; nothing here touches the working list.
    reject();
}

} // namespace zedo
