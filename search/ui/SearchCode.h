#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zedo {

// The one-line dialog of the quick searches; the caller sets the caption and
// Label1's text, runs it through dialogPlatform().runModal and reads the typed text.
class TSearch : public QDialog {
    Q_OBJECT
public:
    explicit TSearch(QWidget* parent = nullptr);

    // The text exactly as typed, and upper-cased as code searches use it.
    QString typedText() const;
    QString searchText() const;

    // Shows the choice of words in any form (names searches only), checked or not.
    void offerWordForms(bool checked);
    bool wordForms() const;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Найти": default, accepts
    QPushButton* BitBtn2 = nullptr; // "Отмена": rejects
    QCheckBox* WordForms = nullptr; // "слова в любой форме", hidden unless offered

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace zedo
