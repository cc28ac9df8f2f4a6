#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace zedo {

// A small floating window beside the grid with the full text of a cell.
class TTextView : public QWidget {
    Q_OBJECT
public:
    explicit TTextView(QWidget* parent = nullptr);

    // Sets the caption and the text, then shows and raises the window.
    void showText(const QString& caption, const QString& text);

    QPlainTextEdit* Memo1 = nullptr;

signals:
    // The owner forgets the window is open and gives the focus back to its grid.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zedo
