// Keys and mouse of the list grid, routed to the commands they stand for.
#include "core/ui/ZanMain.h"

#include "details/ui/NamesPanelView.h"
#include "platform/ui/CommandBoundary.h"
#include "worklist/WorkingListModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

namespace zedo {

// Every event on the list grid, its viewport and the names panel's viewport passes through here,
// so the key and mouse handlers run inside the same runCommand boundary as the menu commands.
bool TZanForm::eventFilter(QObject* watched, QEvent* event) {
    bool handled = false; // a failed handler leaves the event to the widget
    runCommand([&] { handled = filterEvent(watched, event); });
    return handled;
}

// Checks run in order: a names panel resize is acted on but returned as unhandled so the view
// still lays itself out, then grid keys, then grid mouse, and the rest goes to the base filter.
bool TZanForm::filterEvent(QObject* watched, QEvent* event) {
    if (RichEdit1 && watched == RichEdit1->viewport() && event->type() == QEvent::Resize) {
        namesPanelResized();
        return false;
    }
    // Key events reach the view itself while mouse events reach its viewport, which is why
    // createListPanel filters both objects.
    if (watched == RxDBGrid1 && gridKeyEvent(event))
        return true;
    if (watched == RxDBGrid1->viewport() && gridMouseEvent(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TZanForm::namesPanelResized() {
    // Quick mode shows as many codes as fit, so a new height refills it: once,
    // after the view has finished its own layout, however many resizes came.
    if (!m_session.NamesQuickMode || FirstActivation || m_namesRefillQueued)
        return;
    // Set before queuing so that further resizes in the same pass are dropped: three resizes
    // during one layout still give one refill.
    m_namesRefillQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refill, so a resize that the refill causes can queue one more;
            // quick mode is checked again because it may have been switched off while the call
            // waited.
            m_namesRefillQueued = false;
            if (m_session.NamesQuickMode)
                runCommand([this] { FillNamesPanel(); });
        },
        Qt::QueuedConnection);
}

// Presses may be taken from the grid, but releases never are; auto-repeat releases are skipped, so
// a held key refreshes the code once, on the real release.
bool TZanForm::gridKeyEvent(QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return gridKeyPress(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        RxDBGrid1KeyUp(static_cast<QKeyEvent*>(event));
    return false;
}

// Returning true keeps QTableView from also acting on the key; false leaves it to the grid's own
// navigation.
bool TZanForm::gridKeyPress(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Insert:
    case Qt::Key_F3:
        RxDBGrid1KeyDown(key);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // A table moves along the row on these keys; the list has one column,
        // so they go to its first and last code (the query follows the grid).
        if (const int rows = DataSource1->rowCount(); rows > 0)
            RxDBGrid1->setCurrentIndex(
                DataSource1->index(key->key() == Qt::Key_End ? rows - 1 : 0, 0));
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Asterisk:
        // Only the keypad signs act as commands; the same keys on the main keyboard go to the grid
        // unchanged.
        if (!(key->modifiers() & Qt::KeypadModifier))
            return false;
        RxDBGrid1KeyDown(key);
        return true;
    default:
        return false;
    }
}

// Only right presses and left double clicks are taken from the view; left presses and all releases
// still reach it.
bool TZanForm::gridMouseEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The grid makes the clicked row current first.
        const QModelIndex index = RxDBGrid1->indexAt(mouse->position().toPoint());
        if (index.isValid())
            RxDBGrid1->setCurrentIndex(index);
        RxDBGrid1MouseDown(mouse);
        // A consumed right press leaves the view's selection as set above; a left press goes on to
        // the view, which selects the same row again.
        return mouse->button() == Qt::RightButton;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release counts as a cell click only for the left button over an existing row, so a
        // click below the last row does nothing.
        if (mouse->button() == Qt::LeftButton &&
            RxDBGrid1->indexAt(mouse->position().toPoint()).isValid())
            RxDBGrid1CellClick();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        RxDBGrid1DblClick();
        return true;
    default:
        return false;
    }
}

void TZanForm::RxDBGrid1KeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace:
        GoPriorLevel();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GoNextLevel();
        break;
    case Qt::Key_Escape:
        ResetSearch();
        break;
    case Qt::Key_Insert:
        ToggleMark(true);
        break;
    case Qt::Key_Asterisk:
        MISelClick();
        break;
    case Qt::Key_Plus:
        MASelClick();
        break;
    case Qt::Key_Minus:
        MNSelClick();
        break;
    case Qt::Key_F3:
        MFContClick();
        break;
    default:
        break;
    }
}

// Navigation acts on release, not press: holding Down moves many rows but shows the final code
// only once.
void TZanForm::RxDBGrid1KeyUp(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Down:
        ShowCurrentCode();
        break;
    case Qt::Key_Up:
        // The modifiers must be exactly Ctrl; Ctrl+Shift+Up refreshes the code like a plain Up.
        if (event->modifiers() == Qt::ControlModifier)
            MGTopClick();
        else
            ShowCurrentCode();
        break;
    default:
        break;
    }
}

// Modifiers are compared exactly: right with Ctrl toggles the mark, right with Shift marks a
// range, and any other right click, including Ctrl+Shift, goes up a level. Left with Ctrl toggles
// the mark. The code panel is refreshed for every button, since the press has already made the
// clicked row current.
void TZanForm::RxDBGrid1MouseDown(QMouseEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->button() == Qt::RightButton) {
        if (mods == Qt::ControlModifier)
            ToggleMark(false);
        else if (mods == Qt::ShiftModifier)
            MarkRange();
        else
            GoPriorLevel();
    } else if (event->button() == Qt::LeftButton && mods == Qt::ControlModifier) {
        ToggleMark(false);
    }
    ShowCurrentCode();
}

// A double click acts like Enter and goes one level down.
void TZanForm::RxDBGrid1DblClick() {
    GoNextLevel();
}

} // namespace zedo
