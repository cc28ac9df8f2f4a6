/*
 * Lays out the fixed-size modal search dialog in tooltip colours, with a hidden word-forms
 * checkbox. offerWordForms reveals it by growing the window one row and moving both buttons down.
 * Find accepts and Cancel rejects, and the caller then reads typedText, searchText or wordForms.
 * Each showing centres the window on its screen and empties and focuses the edit, so no earlier
 * text survives a reopening.
 */
#include "search/ui/SearchCode.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace zedo {

namespace {

constexpr int ClientWidth = 297;
constexpr int ClientHeight = 98;
// The row the choice of word forms takes below the edit when it is offered.
constexpr int ChoiceRow = 24;
constexpr int ButtonsTop = 60;

} // namespace

TSearch::TSearch(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setModal(true);
    setFixedSize(ClientWidth, ClientHeight);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    setAutoFillBackground(true);

    // Fixed positions: the window never changes size.
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 20, 64, 21);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(76, 20, 209, 21);
    // The label's mnemonic gives focus to the edit.
    Label1->setBuddy(Edit1);

    BitBtn1 = new QPushButton(QStringLiteral("Найти"), this);
    BitBtn1->setGeometry(56, ButtonsTop, 89, 25);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn2->setGeometry(160, ButtonsTop, 89, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    WordForms = new QCheckBox(QStringLiteral("слова в любой форме"), this);
    WordForms->setObjectName(QStringLiteral("WordForms"));
    WordForms->setGeometry(76, 46, 209, 21);
    WordForms->hide();
    // Tab runs from the edit to the checkbox and then to Find, and Qt skips the checkbox while it
    // is hidden.
    setTabOrder(Edit1, WordForms);
    setTabOrder(WordForms, BitBtn1);
}

void TSearch::offerWordForms(bool checked) {
    WordForms->setChecked(checked);
    WordForms->show();
    setFixedSize(ClientWidth, ClientHeight + ChoiceRow);
    BitBtn1->move(BitBtn1->x(), ButtonsTop + ChoiceRow);
    BitBtn2->move(BitBtn2->x(), ButtonsTop + ChoiceRow);
}

bool TSearch::wordForms() const {
    // A checkbox that was never offered reads as off, whatever its checked state.
    return !WordForms->isHidden() && WordForms->isChecked();
}

QString TSearch::typedText() const {
    return Edit1->text();
}

QString TSearch::searchText() const {
    return Edit1->text().toUpper();
}

void TSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen rather than over the window that opened it.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    Edit1->clear();
    Edit1->setFocus();
}

} // namespace zedo
