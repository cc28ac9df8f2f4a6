/*
 * Builds the options dialog from three tabs of radio buttons and check boxes, then moves a
 * ViewOptions value in and out of them. The constructor makes each tab through its create
 * function, which stores the control pointers the dialog reads later. FormActivate copies a
 * current ViewOptions into the controls, and chosen reads them back. OK runs OKBtnClick through
 * runCommand, which calls saveOptions and closes the dialog only when that callback is unset or
 * returns true. Help passes a topic that depends on the open tab, and Cancel rejects without
 * calling any callback.
 */
#include "options/ui/ZanOptions.h"

#include "platform/ui/CommandBoundary.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zedo {

namespace {

// The help topics of the dialog: one for the speed tab, one for the rest.
constexpr int HelpTopic = 5;
constexpr int SpeedHelpTopic = 6;

// The callers pass nullptr as the parent; tab() reparents each control onto its page.
QCheckBox* checkBox(const QString& caption, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setChecked(checked);
    return box;
}

// A tab whose controls stand one under the other at the top.
QWidget* tab(std::initializer_list<QWidget*> controls) {
    // The page has no parent yet; addTab in the constructor gives it one. Each control is
    // reparented onto the page before it joins the column, and the stretch after them keeps the
    // controls packed at the top when the tab is taller.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    for (QWidget* c : controls) {
        c->setParent(page);
        column->addWidget(c);
    }
    column->addStretch(1);
    return page;
}

} // namespace

TOptions::TOptions(int classifierIndex, const QString& descriptionCaption, QWidget* parent)
    : QDialog(parent), m_classifierIndex(classifierIndex) {
    setWindowTitle(QStringLiteral("Настройки"));
    PageControl1 = new QTabWidget(this);
    // Three tabs: the dialog grows to show every caption whole rather than scroll them.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideNone);
    // The tabs are made before addTab, and createPanelsTab reads m_classifierIndex, which the
    // initializer list has already set.
    TabSheet1 = createNamesTab();
    TabSheet2 = createPanelsTab(descriptionCaption);
    TabSheet3 = createSpeedTab();
    PageControl1->addTab(TabSheet1, QStringLiteral("Наименования группировок"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Панели"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Быстродействие"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    HelpBtn = new QPushButton(QStringLiteral("Справка"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn})
        buttons->addWidget(b);

    auto* all = new QVBoxLayout(this);
    all->addWidget(PageControl1);
    all->addLayout(buttons);
    // A fixed border: the size follows the font and the captions.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // OK goes through runCommand, while Cancel closes the dialog directly: only OK and Help call
    // out to the callbacks.
    connect(OKBtn, &QPushButton::clicked, this, [this] { runCommand([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this,
            [this] { runCommand([this] { HelpBtnClick(); }); });
}

QWidget* TOptions::createNamesTab() {
    RBGrQuick = new QRadioButton(
        QStringLiteral("В панель 'Наименования группировок'\nпомещается информация всего о\n"
                       "нескольких кодах списка, начиная с\nтекущего (по умолчанию)"));
    // Quick is the default. The two radio buttons end up on the same page, so checking one
    // unchecks the other.
    RBGrQuick->setChecked(true);
    RBGrSlow = new QRadioButton(QStringLiteral("В панель 'Наименования группировок'\nпомещается "
                                               "информация о всех кодах\nтекущего списка"));
    return tab({RBGrQuick, RBGrSlow});
}

QWidget* TOptions::createPanelsTab(const QString& descriptionCaption) {
    CheckBox1 = checkBox(QStringLiteral("Иерархия"), true, nullptr);
    CheckBox2 = checkBox(QStringLiteral("Наименования группировок"), true, nullptr);
    CheckBox4 = checkBox(descriptionCaption, false, nullptr);
    CheckBox7 = checkBox(QStringLiteral("Дерево иерархии кодов"), false, nullptr);
    QWidget* page = tab({CheckBox1, CheckBox2, CheckBox4, CheckBox7});
    // Panels the classifier does not have are not offered.
    CheckBox4->setHidden(!ViewOptions::descriptionsOffered(m_classifierIndex));
    CheckBox7->setHidden(!ViewOptions::treeOffered(m_classifierIndex));
    return page;
}

QWidget* TOptions::createSpeedTab() {
    CheckBox5 = checkBox(QStringLiteral("Откат списка"), true, nullptr);
    CheckBox6 = checkBox(QStringLiteral("Отчет по всем кодам списка"), false, nullptr);
    return tab({CheckBox5, CheckBox6});
}

void TOptions::FormActivate(const ViewOptions& current) {
    (current.namesQuickMode ? RBGrQuick : RBGrSlow)->setChecked(true);
    CheckBox1->setChecked(current.hierarchyShown);
    CheckBox2->setChecked(current.namesShown);
    CheckBox4->setChecked(current.descriptionsShown);
    CheckBox7->setChecked(current.treeShown);
    CheckBox5->setChecked(current.undoEnabled);
    CheckBox6->setChecked(current.reportAllCodes);
}

ViewOptions TOptions::chosen() const {
    ViewOptions o;
    // Every value this returns has valueStored set to true.
    o.valueStored = true;
    // Only RBGrQuick is read: because the buttons are exclusive, RBGrSlow being checked gives
    // false here.
    o.namesQuickMode = RBGrQuick->isChecked();
    o.hierarchyShown = CheckBox1->isChecked();
    o.namesShown = CheckBox2->isChecked();
    o.descriptionsShown = CheckBox4->isChecked();
    o.treeShown = CheckBox7->isChecked();
    o.undoEnabled = CheckBox5->isChecked();
    o.reportAllCodes = CheckBox6->isChecked();
    return o;
}

void TOptions::OKBtnClick() {
    // An unset saveOptions accepts at once. A set one that returns false leaves the dialog open.
    if (!saveOptions || saveOptions(chosen()))
        accept();
}

void TOptions::HelpBtnClick() {
    // Nothing happens without openHelp. The speed tab gets SpeedHelpTopic, and every other tab
    // gets HelpTopic.
    if (openHelp)
        openHelp(PageControl1->currentWidget() == TabSheet3 ? SpeedHelpTopic : HelpTopic);
}

} // namespace zedo
