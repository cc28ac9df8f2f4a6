#pragma once

#include "core/Configuration.h"

#include <QDialog>

class QListWidget;

namespace zedo {

// "Выбор классификатора": the installed classifiers by their Russian names, the open
// one (when there is one) chosen at first.
class ClassifierChooser : public QDialog {
    Q_OBJECT
public:
    ClassifierChooser(const InstalledFlags& installed, const QString& current,
                      QWidget* parent = nullptr);

    // The table name of the classifier chosen in the list; empty for none.
    QString chosenTable() const;

    // Shows the dialog through the dialog platform; the chosen table, or empty when
    // the user cancelled.
    static QString choose(const InstalledFlags& installed, const QString& current,
                          QWidget* parent = nullptr);

private:
    QListWidget* m_list = nullptr;
};

} // namespace zedo
