#include "browse/ui/TextViewForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace zedo {

namespace {

// Room for a few lines of a long name, in the memo's font.
QSize textWindowSize(const QPlainTextEdit* memo) {
    const QFontMetrics fm(memo->font());
    return {60 * fm.averageCharWidth(), 7 * fm.lineSpacing()};
}

} // namespace

TTextView::TTextView(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(textWindowSize(Memo1));
}

void TTextView::showText(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    Memo1->setPlainText(text);
    if (m_placed && !isVisible())
        move(m_lastPos);
    show();
    raise();
}

void TTextView::open(const QRect& anchor, int clearLeft, int cascade) {
    if (!m_placed)
        placeBeside(anchor, clearLeft, cascade);
    else if (!isVisible())
        move(m_lastPos);
    show();
    raise();
}

// Under the panel, at its right edge, where the names below have the least to show;
// kept on the screen, but never pushed left of `clearLeft`: a narrow screen narrows the
// window instead.
void TTextView::placeBeside(const QRect& anchor, int clearLeft, int cascade) {
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = this->screen();
    const QRect room = screen->availableGeometry();
    QSize size = textWindowSize(Memo1);
    const int step = 2 * QFontMetrics(font()).lineSpacing();
    int x = std::min(anchor.right() + 1 - size.width(), room.right() + 1 - size.width());
    x = std::max({x, clearLeft + 1, room.left()});
    size.setWidth(std::max(1, std::min(size.width(), room.right() + 1 - x)));
    int y = std::min(anchor.bottom() + 1 + cascade * step, room.bottom() + 1 - size.height());
    y = std::max(y, room.top());
    resize(size);
    move(x, y);
    m_placed = true;
}

void TTextView::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void TTextView::hideEvent(QHideEvent* event) {
    // The next opening comes back here, wherever the user moved the window.
    if (!event->spontaneous())
        m_lastPos = pos();
    QWidget::hideEvent(event);
}

void TTextView::keyPressEvent(QKeyEvent* event) {
    // A read-only memo leaves Escape to its window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zedo
