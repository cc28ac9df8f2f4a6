#pragma once

#include "catalogue/CommentedEntry.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zedo {

class CatalogueStore;

// Asks for the one-line comment of a file being saved, then writes the list file
// and registers the entry. Made anew for every save; closing it without "OK"
// writes nothing.
class TComment : public QDialog {
    Q_OBJECT
public:
    TComment(CatalogueStore& catalogue, QString table, QWidget* parent = nullptr);

    CommentedEntry Entry; // filled by the creator before showing

    QLineEdit* Edit1;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void Button1Click();
    // Writes and registers with the typed comment; false when nothing was written.
    bool AppendReestr();

    CatalogueStore& m_catalogue;
    const QString m_table;
};

} // namespace zedo
