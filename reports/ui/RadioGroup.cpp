/*
 * A group box that lays out one radio button per item in a grid and tracks them in a QButtonGroup.
 * Each button's id is its item index, so every index-based method maps straight to a button id.
 */
#include "reports/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace zedo {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_buttons->addButton(b, i);
        // Rows fill first: with 2 columns, item 3 goes to row 1, column 1.
        layout->addWidget(b, i / columns, i % columns);
    }
}

int TRadioGroup::itemIndex() const {
    return m_buttons->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    if (QAbstractButton* b = m_buttons->button(index))
        b->setChecked(true);
}

QString TRadioGroup::itemText(int index) const {
    const QAbstractButton* b = m_buttons->button(index);
    return b ? b->text() : QString();
}

int TRadioGroup::count() const {
    return int(m_buttons->buttons().size());
}

QRadioButton* TRadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}

} // namespace zedo
