#pragma once

#include <QPoint>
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
    // Shows the window where it was last, or, the first time in the run, under `anchor`
    // (the panel it comes from, in screen coordinates) at its right edge and right of
    // `clearLeft`, the screen column up to which it must cover nothing; `cascade` steps
    // it down so that the windows of one panel do not hide each other.
    void open(const QRect& anchor, int clearLeft, int cascade);

    QPlainTextEdit* Memo1 = nullptr;

signals:
    // The owner forgets the window is open and gives the focus back to its grid.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeBeside(const QRect& anchor, int clearLeft, int cascade);

    bool m_placed = false;
    QPoint m_lastPos; // where the window was when it was last hidden
};

} // namespace zedo
