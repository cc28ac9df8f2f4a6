/*
 * A dialog that lists the installed classifiers by menu name, each item carrying its table name.
 * chosenTable reads that name back, and choose runs the dialog modally through dialogPlatform and
 * returns the table, or empty.
 */
#include "core/ui/ClassifierChooser.h"

#include "platform/ui/DialogPlatform.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zedo {

ClassifierChooser::ClassifierChooser(const InstalledFlags& installed, const QString& current,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выбор классификатора"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Классификатор:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ClassifierList"));
    label->setBuddy(m_list);
    for (int i = 0; i < ClassifierCount; ++i) {
        // Classifiers not marked installed are left out, so list rows need not match classifier
        // indexes; the table name in UserRole is what identifies the choice.
        if (!installed[i])
            continue;
        const ClassifierInfo& info = classifierInfo(i);
        auto* item = new QListWidgetItem(info.MenuName, m_list);
        item->setData(Qt::UserRole, info.TableName);
        item->setToolTip(info.Title);
        // The classifier already open is preselected. When none matches, the first row is taken
        // instead. An empty list leaves no item, so chosenTable returns empty even on OK.
        if (info.TableName == current)
            m_list->setCurrentItem(item);
    }
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating an item, by double click or Enter, accepts at once like OK.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

QString ClassifierChooser::chosenTable() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString ClassifierChooser::choose(const InstalledFlags& installed, const QString& current,
                                  QWidget* parent) {
    ClassifierChooser dialog(installed, current, parent);
    // Any result other than Accepted, closing the window included, gives an empty string.
    if (dialogPlatform().runModal(&dialog) != QDialog::Accepted)
        return {};
    return dialog.chosenTable();
}

} // namespace zedo
