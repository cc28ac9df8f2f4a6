/*
 * A modal dialog for setting up a report: which levels and codes go in, the page options, and
 * which parameters become columns, with what titles and widths. The columns live in m_columns. The
 * four column lists only show that model and are refreshed by showColumns after every change,
 * while the title and width editors load from the chosen column and write back to it. Every
 * handler runs through runCommand, and m_filling is raised while the dialog changes its own lists,
 * so the signals this causes run no handler. FormActivate puts every control back to its defaults,
 * and FormButtonClick builds a request from the controls and hands it to m_generator.
 */
#include "reports/ui/ZanReport.h"

#include "core/Session.h"
#include "platform/ui/CommandBoundary.h"
#include "reports/ReportLayout.h"
#include "reports/ui/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace zedo {

namespace {

// The width editor's value while no column is chosen.
constexpr int DefaultColumnWidth = 5;
// Characters the width list shows.
constexpr int WidthCharacters = 7;
// Classifier indexes run from 0 to this.
constexpr int LastClassifierIndex = 13;
// Rows of the lists visible without scrolling.
constexpr int VisibleRows = 9;
// The help page on report settings.
constexpr int HelpTopic = 4;

// The list shows `texts`; its items are reused, so its current row stays where it
// was unless that row is gone.
void showTexts(QListWidget* list, const QStringList& texts) {
    // Surplus items are removed first, then changed texts are set in place and missing ones
    // appended. With 5 items and 3 texts, items 0–2 stay and are relabelled only where they
    // differ.
    while (list->count() > texts.size())
        delete list->takeItem(list->count() - 1);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != texts[i])
            list->item(i)->setText(texts[i]);
    }
    for (int i = list->count(); i < texts.size(); ++i)
        list->addItem(texts[i]);
}

// The widest parameter name of any classifier: the lists of parameters and titles
// show every one uncut.
int widestParameter(const QFontMetrics& fm) {
    // Measures NameParameter as well as the items of every classifier from 0 to
    // LastClassifierIndex, so the lists keep one width whichever classifier is open.
    int widest = fm.horizontalAdvance(ReportLayout::NameParameter);
    for (int i = 0; i <= LastClassifierIndex; ++i)
        for (const QString& item : ReportLayout::items(i))
            widest = std::max(widest, fm.horizontalAdvance(item));
    return widest;
}

} // namespace

TReportClass::TReportClass(Session& session, const WorkingList& work, QWidget* parent)
    : QDialog(parent), m_session(session), m_generator(session.reportQuery, work) {
    setWindowTitle(QStringLiteral("Формирование отчета"));
    setModal(true);
    // A fixed border: no maximizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The generator's callbacks forward to the dialog's own, which are read at call time, so
    // status and progress may be set after construction or left empty.
    m_generator.status = [this](const QString& text) {
        if (status)
            status(text);
    };
    m_generator.progress = [this](int percent) {
        if (progress)
            progress(percent);
    };
    createComponents();
    connectHandlers();
    // layout() is the top layout that arrangeComponents made, so this must come after
    // createComponents.
    layout()->setSizeConstraint(QLayout::SetFixedSize); // a fixed border
}

TReportClass::~TReportClass() = default;

// ---- Building -----------------------------------------------------------------------------

QPushButton* TReportClass::button(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // Enter belongs to the title editor: no button is the dialog's default.
    b->setAutoDefault(false);
    return b;
}

QListWidget* TReportClass::list(const QString& name, int textWidth) {
    auto* l = new QListWidget(this);
    l->setObjectName(name);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    const QFontMetrics fm = l->fontMetrics();
    const int frame = 2 * l->frameWidth();
    // Width is the text plus two average characters and both frames: 200 px names, 7 px characters
    // and a 1 px frame give 200 + 14 + 2 = 216 px.
    l->setFixedWidth(textWidth + fm.averageCharWidth() * 2 + frame);
    // Tall enough to show VisibleRows lines without scrolling.
    l->setMinimumHeight(fm.lineSpacing() * VisibleRows + frame);
    return l;
}

void TReportClass::createComponents() {
    const QFontMetrics fm = fontMetrics();

    GroupBox1 = new QGroupBox(QStringLiteral("Уровни, выводимые в отчет"), this);
    Levels = new QListWidget(GroupBox1);
    Levels->setObjectName(QStringLiteral("Levels"));
    Levels->setFrameShape(QFrame::NoFrame);
    // The list lies on the group's face like the items of a menu.
    QPalette face = Levels->palette();
    // The list's background takes the window colour from its own palette.
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    Levels->setPalette(face);
    Levels->setMinimumWidth(fm.averageCharWidth() * 28);
    Levels->setMinimumHeight(fm.lineSpacing() * 8);
    (new QVBoxLayout(GroupBox1))->addWidget(Levels);

    RGCodes = new TRadioGroup(QStringLiteral("Коды, выводимые в отчет"),
                              {QStringLiteral("   Все"), QStringLiteral("   Отмеченные"),
                               QStringLiteral("   Неотмеченные")},
                              1, this);
    RGCodes->setObjectName(QStringLiteral("RGCodes"));
    RGType = new TRadioGroup(QStringLiteral("Вид"),
                             {QStringLiteral("MS Word"), QStringLiteral("MS Excel")}, 2, this);
    RGType->setObjectName(QStringLiteral("RGType"));
    // Hidden; FormActivate sets it to the workbook.
    RGType->hide();

    RGFormat = new TRadioGroup(QStringLiteral("Формат"),
                               {QStringLiteral("А3"), QStringLiteral("А4")}, 2, this);
    RGFormat->setObjectName(QStringLiteral("RGFormat"));
    RGOrientation =
        new TRadioGroup(QStringLiteral("Ориентация листа"),
                        {QStringLiteral(" Книжная"), QStringLiteral(" Альбомная")}, 1, this);
    RGOrientation->setObjectName(QStringLiteral("RGOrientation"));
    TableBorder = new QCheckBox(QStringLiteral("Рамки таблицы"), this);
    TableBorder->setChecked(true);
    PageNumbers = new QCheckBox(QStringLiteral("Номера страниц"), this);
    PageNumbers->setChecked(true);
    PageTitle = new QCheckBox(QStringLiteral("Шапка на каждой странице"), this);
    Label5 = new QLabel(QStringLiteral("Отступ (мм):"), this);
    RxSpinEdit2 = new QSpinBox(this);
    RxSpinEdit2->setObjectName(QStringLiteral("RxSpinEdit2"));
    RxSpinEdit2->setRange(0, 100);
    RxSpinEdit2->setValue(10);
    Label5->setBuddy(RxSpinEdit2);

    FormButton = button(QStringLiteral("FormButton"), QStringLiteral("Сформировать отчет"));
    // Off until a column is chosen; SetColumnsEnabled turns it on.
    FormButton->setEnabled(false);
    BHelp = button(QStringLiteral("BHelp"), QStringLiteral("Помощь"));

    // The column lists must exist before arrangeComponents places them.
    createColumnLists();
    arrangeComponents();
}

void TReportClass::arrangeComponents() {
    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1, 1);
    left->addWidget(RGCodes);
    left->addWidget(RGType);

    auto* ticks = new QVBoxLayout;
    ticks->addWidget(TableBorder);
    ticks->addWidget(PageNumbers);
    ticks->addWidget(PageTitle);
    auto* margin = new QHBoxLayout;
    margin->addWidget(Label5);
    margin->addWidget(RxSpinEdit2);
    margin->addStretch(1);
    ticks->addLayout(margin);
    auto* page = new QHBoxLayout;
    page->addWidget(RGFormat);
    page->addWidget(RGOrientation);
    page->addLayout(ticks);
    page->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FormButton);
    buttons->addWidget(BHelp);

    auto* right = new QVBoxLayout;
    right->addLayout(page);
    right->addLayout(arrangeColumnLists(), 1);
    right->addLayout(buttons);

    auto* all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addLayout(right, 1);
}

QLayout* TReportClass::arrangeColumnLists() {
    auto* lists = new QGridLayout;
    // Grid columns: 0 offered parameters, 1 move buttons, 2 chosen parameters, 3 titles, 4 widths,
    // 5 arrows. Row 0 holds the labels, row 1 the lists, and row 2 the title and width editors
    // under their lists.
    lists->addWidget(Label1, 0, 0, Qt::AlignBottom);
    lists->addWidget(Label2, 0, 2, Qt::AlignBottom);
    lists->addWidget(Label3, 0, 3, Qt::AlignBottom);
    lists->addWidget(Label4, 0, 4, Qt::AlignBottom);
    lists->addWidget(Parameters, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {BRight, BRightAll, BLeft})
        moves->addWidget(b);
    moves->addStretch(1);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(ReportParameters, 1, 2);
    lists->addWidget(ColumnsName, 1, 3);
    lists->addWidget(ColumnsWidth, 1, 4);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(BUp);
    arrows->addWidget(BDown);
    arrows->addStretch(1);
    lists->addLayout(arrows, 1, 5);
    lists->addWidget(frComboEdit1, 2, 3);
    lists->addWidget(RxSpinEdit1, 2, 4);
    lists->setColumnStretch(6, 1); // the lists and their buttons stay together
    return lists;
}

void TReportClass::createColumnLists() {
    Label1 = new QLabel(QStringLiteral("Параметры"), this);
    Label2 = new QLabel(QStringLiteral("Параметры,\nвыводимые в отчет"), this);
    Label3 = new QLabel(QStringLiteral("Наименование\nколонок отчета"), this);
    Label4 = new QLabel(QStringLiteral("Ширина\nколонок"), this);
    const QFontMetrics fm = fontMetrics();
    // The three name lists share the widest parameter's width; the width list is sized for
    // WidthCharacters average characters.
    const int names = widestParameter(fm);
    Parameters = list(QStringLiteral("Parameters"), names);
    ReportParameters = list(QStringLiteral("ReportParameters"), names);
    ColumnsName = list(QStringLiteral("ColumnsName"), names);
    ColumnsWidth = list(QStringLiteral("ColumnsWidth"), fm.averageCharWidth() * WidthCharacters);
    Label1->setBuddy(Parameters);
    Label2->setBuddy(ReportParameters);
    Label3->setBuddy(ColumnsName);
    Label4->setBuddy(ColumnsWidth);

    BRight = button(QStringLiteral("BRight"), QStringLiteral(">"));
    BLeft = button(QStringLiteral("BLeft"), QStringLiteral("<"));
    BRightAll = button(QStringLiteral("BRightAll"), QStringLiteral(">>"));
    BLeft->setEnabled(false);
    QFont bold = BRight->font();
    bold.setBold(true);
    // Wide enough for a bold ">>" with spaces around it plus two more characters, so all three
    // move buttons match.
    const int moveWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("  >>  ")) +
                          BRight->fontMetrics().averageCharWidth() * 2;
    for (QPushButton* b : {BRight, BLeft, BRightAll}) {
        b->setFont(bold);
        b->setFixedWidth(moveWidth);
    }
    BUp = button(QStringLiteral("BUp"), QString());
    BUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    BUp->setToolTip(QStringLiteral("Колонку выше"));
    BDown = button(QStringLiteral("BDown"), QString());
    BDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BDown->setToolTip(QStringLiteral("Колонку ниже"));

    frComboEdit1 = new QLineEdit(this);
    frComboEdit1->setObjectName(QStringLiteral("frComboEdit1"));
    // The check icon inside the editor writes the title and width back, the same as Enter does.
    frComboEdit1Button = frComboEdit1->addAction(
        style()->standardIcon(QStyle::SP_DialogApplyButton), QLineEdit::TrailingPosition);
    frComboEdit1Button->setObjectName(QStringLiteral("frComboEdit1Button"));
    frComboEdit1Button->setToolTip(QStringLiteral("Записать наименование и ширину колонки"));
    RxSpinEdit1 = new QSpinBox(this);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    RxSpinEdit1->setRange(4, 200); // at most three digits
    RxSpinEdit1->setValue(DefaultColumnWidth);
}

// Connects a button to a member handler, which runs through runCommand on each click.
void TReportClass::on(QPushButton* b, void (TReportClass::*handler)()) {
    connect(b, &QPushButton::clicked, this,
            [this, handler] { runCommand([&] { (this->*handler)(); }); });
}

void TReportClass::connectHandlers() {
    on(BRight, &TReportClass::BRightClick);
    on(BRightAll, &TReportClass::BRightAllClick);
    on(BLeft, &TReportClass::BLeftClick);
    on(BUp, &TReportClass::BUpClick);
    on(BDown, &TReportClass::BDownClick);
    on(BHelp, &TReportClass::BHelpClick);
    on(FormButton, &TReportClass::FormButtonClick);
    connect(frComboEdit1Button, &QAction::triggered, this,
            [this] { runCommand([&] { frComboEdit1ButtonClick(); }); });
    connect(frComboEdit1, &QLineEdit::returnPressed, this,
            [this] { runCommand([&] { frComboEdit1ButtonClick(); }); });
    // Check changes also fire itemChanged, including the ones FormActivate makes; m_filling keeps
    // those from running LevelsClickCheck.
    connect(Levels, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            runCommand([&] { LevelsClickCheck(item); });
    });
    // A list's click: the mouse on an item, or the keys moving its selection. The
    // selections the dialog makes itself are no click.
    const auto clicks = [this](QListWidget* l, void (TReportClass::*handler)()) {
        const auto click = [this, handler] {
            if (!m_filling)
                runCommand([&] { (this->*handler)(); });
        };
        connect(l, &QListWidget::itemClicked, this, click);
        // Both signals call the same handler: the click for the mouse, the row change for the
        // keys.
        connect(l, &QListWidget::currentRowChanged, this, click);
    };
    clicks(ReportParameters, &TReportClass::ReportParametersClick);
    clicks(ColumnsName, &TReportClass::ColumnsNameClick);
    clicks(ColumnsWidth, &TReportClass::ColumnsWidthClick);
    // A double click in either list loads the editors from that row, without the m_filling check
    // that plain clicks have.
    connect(ColumnsName, &QListWidget::itemDoubleClicked, this,
            [this] { runCommand([&] { ColumnsNameDblClick(); }); });
    connect(ColumnsWidth, &QListWidget::itemDoubleClicked, this,
            [this] { runCommand([&] { ColumnsWidthDblClick(); }); });
}

// ---- Internal methods ---------------------------------------------------------------------

void TReportClass::FillLevels() {
    // Every item starts checkable and unchecked; the classifier decides the texts.
    Levels->clear();
    for (const QString& text : ReportLayout::items(m_session.ClassifierIndex)) {
        auto* item = new QListWidgetItem(text, Levels);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

int TReportClass::BuildParameterNames() {
    // Levels holds the level items first and the attributes after them: with 3 level items,
    // attribute 0 is row 3.
    const int firstAttribute = int(ReportLayout::levelItems(m_session.ClassifierIndex).size());
    const int attributes = int(ReportLayout::attributes(m_session.ClassifierIndex).size());
    std::vector<bool> ticked(attributes, false);
    for (int k = 0; k < attributes; ++k) {
        const QListWidgetItem* item = Levels->item(firstAttribute + k);
        // A missing item counts as not ticked.
        ticked[k] = item && item->checkState() == Qt::Checked;
    }
    // The offered names depend on which attributes are ticked; their count is returned.
    ParameterNames = ReportLayout::offeredParameters(m_session.ClassifierIndex, ticked);
    return int(ParameterNames.size());
}

void TReportClass::ClearColumnLists() {
    // Empties the column model and, through showColumns, all four lists. "<", the arrows and the
    // form button go off, ">" and ">>" go on, and the editors return to their defaults.
    m_columns.reset({});
    showColumns();
    frComboEdit1->clear();
    SetColumnsEnabled(false);
    BRight->setEnabled(true);
    BRightAll->setEnabled(true);
    RxSpinEdit1->setValue(DefaultColumnWidth);
}

void TReportClass::OfferParameters() {
    // The model starts over from ParameterNames, and the first offered row is made current so ">"
    // has something to move.
    m_columns.reset(ParameterNames);
    showColumns();
    Parameters->setCurrentRow(0);
}

// The lists only show the columns: item i of each is column i.
void TReportClass::showColumns() {
    showTexts(Parameters, m_columns.offered());
    showTexts(ReportParameters, m_columns.parameters());
    showTexts(ColumnsName, m_columns.titles());
    showTexts(ColumnsWidth, m_columns.widths());
}

// "<", the arrows and "Сформировать отчет" need a chosen column.
void TReportClass::SetColumnsEnabled(bool enabled) {
    for (QPushButton* b : {BLeft, BUp, BDown, FormButton})
        b->setEnabled(enabled);
}

void TReportClass::SelectColumn(int row) {
    // Rows outside the list are ignored, for example row 0 of an empty list.
    if (row >= 0 && row < ReportParameters->count())
        ReportParameters->setCurrentRow(row);
}

void TReportClass::LoadEditors(int row) {
    // An invalid row such as -1 leaves the editors as they are.
    if (!m_columns.isColumn(row))
        return;
    const ReportColumns::Column& column = m_columns.columns()[std::size_t(row)];
    RxSpinEdit1->setValue(column.width);
    frComboEdit1->setText(column.title);
}

ReportRequest TReportClass::request() const {
    ReportRequest r;
    r.classifierIndex = m_session.ClassifierIndex;
    // Item 1 means marked codes and 2 unmarked; 0, or no choice (-1), means all.
    switch (RGCodes->itemIndex()) {
    case 1:
        r.codes = ReportRequest::Codes::Marked;
        break;
    case 2:
        r.codes = ReportRequest::Codes::Unmarked;
        break;
    default:
        r.codes = ReportRequest::Codes::All;
    }
    const int levels = int(ReportLayout::levelItems(m_session.ClassifierIndex).size());
    // One flag per level item, taken from the first rows of Levels; the attribute rows after them
    // are not levels.
    for (int k = 0; k < levels; ++k) {
        const QListWidgetItem* item = Levels->item(k);
        r.levels.push_back(item && item->checkState() == Qt::Checked);
    }
    r.allCodesOption = m_session.ReportAllCodes;
    r.columns = m_columns.columns();
    return r;
}

// ---- Handlers -----------------------------------------------------------------------------

void TReportClass::FormActivate() {
    // Held for the whole reset, since ticking every level and setting rows raises signals that
    // must not run handlers.
    const QScopedValueRollback filling(m_filling, true);
    FillLevels();
    for (int i = 0; i < Levels->count(); ++i)
        Levels->item(i)->setCheckState(Qt::Checked);
    RGCodes->setItemIndex(0);
    RGOrientation->setItemIndex(0);
    RGType->hide();
    RGType->setItemIndex(1); // the workbook is the only kind of report
    RGFormat->setItemIndex(1);
    Parameters->setFocus();
    // Reads the ticks just set, so it must come after them; only then are the lists cleared and
    // the parameters offered.
    BuildParameterNames();
    ClearColumnLists();
    OfferParameters();
    // With ReportAllCodes set, the codes and levels cannot be changed.
    RGCodes->setEnabled(!m_session.ReportAllCodes);
    Levels->setEnabled(!m_session.ReportAllCodes);
}

void TReportClass::LevelsClickCheck(QListWidgetItem* item) {
    // The levels are read when the report is produced; only the attribute items
    // (and ОКПД's "Категория", by its name) change what can be offered.
    if (!item || !ReportLayout::rebuildsParameters(item->text()))
        return;
    const QScopedValueRollback filling(m_filling, true);
    // The chosen columns are dropped before the offer is rebuilt from the new ticks.
    ClearColumnLists();
    BuildParameterNames();
    OfferParameters();
}

void TReportClass::BRightClick() {
    const QScopedValueRollback filling(m_filling, true);
    // add tells whether anything moved, and the lists are redrawn only then.
    if (m_columns.add(Parameters->currentRow()))
        showColumns();
    Parameters->setFocus();
    Parameters->setCurrentRow(0);
    // The first chosen column becomes current, and its title and width go to the editors.
    SelectColumn(0);
    ReportParametersClick();
    SetColumnsEnabled(ReportParameters->count() > 0);
    // Nothing left to offer, so both move-right buttons go off.
    if (Parameters->count() == 0) {
        BRight->setEnabled(false);
        BRightAll->setEnabled(false);
    }
}

void TReportClass::BRightAllClick() {
    const QScopedValueRollback filling(m_filling, true);
    // Every offered parameter becomes a column, which is why the move-right buttons go off below.
    m_columns.addAll();
    showColumns();
    SetColumnsEnabled(ReportParameters->count() > 0);
    ReportParameters->setFocus();
    SelectColumn(0);
    ReportParametersClick();
    BRight->setEnabled(false);
    BRightAll->setEnabled(false);
}

void TReportClass::BLeftClick() {
    const QScopedValueRollback filling(m_filling, true);
    // A column going back makes something offerable again.
    if (!BRight->isEnabled()) {
        BRight->setEnabled(true);
        BRightAll->setEnabled(true);
    }
    if (m_columns.remove(ReportParameters->currentRow()))
        showColumns();
    // If columns remain, the first is chosen. If none remain, the column buttons go off and the
    // editors return to their defaults.
    if (m_columns.count() > 0) {
        ReportParameters->setFocus();
        SelectColumn(0);
        ReportParametersClick();
        return;
    }
    SetColumnsEnabled(false);
    Parameters->setFocus();
    Parameters->setCurrentRow(0);
    RxSpinEdit1->setValue(DefaultColumnWidth);
    frComboEdit1->clear();
}

void TReportClass::BUpClick() {
    MoveSelectedColumn(false);
}

void TReportClass::BDownClick() {
    MoveSelectedColumn(true);
}

void TReportClass::MoveSelectedColumn(bool down) {
    // With no columns, nothing can move.
    if (m_columns.count() == 0)
        return;
    const QScopedValueRollback filling(m_filling, true);
    ReportParameters->setFocus();
    // move returns the column's new row, or a negative value when nothing moved.
    const int selected = m_columns.move(ReportParameters->currentRow(), down);
    if (selected < 0)
        return;
    showColumns();
    SelectColumn(selected);
    ReportParametersClick();
}

void TReportClass::ReportParametersClick() {
    const QScopedValueRollback filling(m_filling, true);
    BUp->setEnabled(true);
    BDown->setEnabled(true);
    // The title and width lists follow the chosen parameter's row, and the editors load that
    // column.
    const int i = ReportParameters->currentRow();
    ColumnsName->setCurrentRow(i);
    ColumnsWidth->setCurrentRow(i);
    LoadEditors(i);
}

void TReportClass::ColumnsNameDblClick() {
    const QScopedValueRollback filling(m_filling, true);
    // The width list follows the title list's row.
    const int i = ColumnsName->currentRow();
    ColumnsWidth->setCurrentRow(i);
    LoadEditors(i);
}

void TReportClass::ColumnsWidthDblClick() {
    const QScopedValueRollback filling(m_filling, true);
    const int i = ColumnsWidth->currentRow();
    ColumnsName->setCurrentRow(i);
    LoadEditors(i);
}

// From the title or width list the arrows stay off: they move the column chosen in
// the parameter list.
void TReportClass::ColumnsNameClick() {
    BUp->setEnabled(false);
    BDown->setEnabled(false);
    ColumnsNameDblClick();
}

void TReportClass::ColumnsWidthClick() {
    BUp->setEnabled(false);
    BDown->setEnabled(false);
    ColumnsWidthDblClick();
}

void TReportClass::frComboEdit1ButtonClick() {
    if (m_columns.count() == 0)
        return;
    // The title list's row is used; when it has no current row, the width list's is used.
    int i = ColumnsName->currentRow();
    if (i < 0)
        i = ColumnsWidth->currentRow();
    // edit tells whether the column changed, and the lists are redrawn only then.
    if (m_columns.edit(i, frComboEdit1->text(), RxSpinEdit1->value()))
        showColumns();
}

void TReportClass::FormButtonClick() {
    bool done = false;
    // runCommand returns false when the command did not complete.
    const bool completed = runCommand([&] {
        const auto outcome = m_generator.FormButtonClick(request(), m_session.ClassifierTable);
        // Opened and NotOpened both mean the report was made; any other outcome keeps the dialog
        // open.
        done = outcome == ReportGenerator::Outcome::Opened ||
               outcome == ReportGenerator::Outcome::NotOpened;
    });
    if (!completed) {
        // The generation stopped half way: what it showed must not stay on.
        if (status)
            status(QString());
        if (progress)
            progress(0);
    }
    if (done) {
        accept(); // the report exists
        return;
    }
    // A message box was shown over the dialog: each one brings back the defaults.
    FormActivate();
}

void TReportClass::BHelpClick() {
    // Does nothing when no openHelp callback is set.
    if (openHelp)
        openHelp(HelpTopic);
}

} // namespace zedo
