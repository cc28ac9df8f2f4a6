/*
 * Copies the names panel into a QTextDocument, one block a line and code lines in red, and prints
 * that document on the printer or PDF given.
 */
#include "details/ui/NamesPanelPrint.h"

#include "details/NamesPanelModel.h"

#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>

namespace zedo {

NamesPanelPrint::NamesPanelPrint(const NamesPanelModel& panel, const QFont& font)
    : m_document(std::make_unique<QTextDocument>()) {
    m_document->setDefaultFont(font);
    QTextCharFormat codeFormat;
    codeFormat.setForeground(QColor(255, 0, 0));
    const QTextCharFormat nameFormat;
    QTextCursor cursor(m_document.get());
    cursor.beginEditBlock();
    for (int i = 0; i < panel.rowCount(); ++i) {
        // The new document already holds one empty block, which takes the first line.
        if (i > 0)
            cursor.insertBlock();
        const bool codeLine = panel.data(panel.index(i), NamesPanelModel::CodeLineRole).toBool();
        cursor.insertText(panel.line(i), codeLine ? codeFormat : nameFormat);
    }
    cursor.endEditBlock();
}

NamesPanelPrint::~NamesPanelPrint() = default;

bool NamesPanelPrint::print(QPrinter& printer, const QString& title) const {
    // Set before printing, so the job and a PDF carry the title.
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("ZEDO"));
    m_document->print(&printer);
    // The document gives no result: a printer or file that could not be opened
    // shows in the printer's state.
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

} // namespace zedo
