#include "catalogue/ui/Commentary.h"

#include "catalogue/CatalogueChange.h"
#include "catalogue/ui/CatalogueRefusal.h"
#include "platform/ui/CommandBoundary.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zedo {

TComment::TComment(CatalogueStore& catalogue, QString table, QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_table(std::move(table)) {
    setWindowTitle(QStringLiteral("Комментарий"));
    Edit1 = new QLineEdit(this);
    // Room for a comment of a usual sentence; longer ones scroll.
    Edit1->setMinimumWidth(QFontMetrics(Edit1->font()).averageCharWidth() * 60);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Edit1, 1);
    layout->addWidget(Button1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this,
            [this] { runCommand([this] { Button1Click(); }); });
}

void TComment::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TComment::FormActivate() {
    Edit1->clear();
    // Shown as the file dialog closes: the dialog asks for the keyboard itself, or
    // what the user types before the window manager hands it over is lost.
    raise();
    activateWindow();
    Edit1->setFocus();
}

void TComment::Button1Click() {
    // A file that could not be written keeps the dialog open, comment and all, so
    // the user can try again or give up.
    if (AppendReestr())
        accept();
}

bool TComment::AppendReestr() {
    // A report's failed catalogue change was told and its file stays; a list file
    // whose entry failed was put back, so the dialog stays for another try.
    Entry.refused = [](const CatalogueChange& change) { tellCatalogueChange(change); };
    return Entry.AppendReestr(Edit1->text(), m_table, m_catalogue, QDateTime::currentDateTime()) !=
           CommentedEntry::Outcome::NotWritten;
}

} // namespace zedo
