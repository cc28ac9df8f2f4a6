/*
 * Flattens the blocks built by RtfReader into plain text and tests whether any of them holds
 * visible characters; both functions walk blocks, rows, cells and paragraphs in order.
 */
#include "reports/RtfText.h"

#include <QStringList>

namespace zedo {

namespace {

QString paragraphText(const RtfText::Paragraph& p) {
    QString text;
    for (const RtfText::Run& run : p.runs)
        text += run.text;
    return text;
}

QString cellText(const RtfText::Cell& cell) {
    QStringList lines;
    for (const RtfText::Paragraph& p : cell)
        lines << paragraphText(p);
    // A cell's paragraphs share one line, joined by spaces, so each table row stays a single line
    // of plainText().
    return lines.join(u' ');
}

} // namespace

QString RtfText::plainText() const {
    QString text;
    for (const Block& block : blocks) {
        if (!block.isTable()) {
            text += paragraphText(block.paragraph) + u'\n';
            continue;
        }
        for (const Row& row : block.table) {
            QStringList cells;
            for (const Cell& cell : row)
                cells << cellText(cell);
            // A row with cells "a" and "b" gives "a\tb\n".
            text += cells.join(u'\t') + u'\n';
        }
    }
    return text;
}

bool RtfText::hasText() const {
    const auto visible = [](const Paragraph& p) {
        for (const Run& run : p.runs) {
            for (const QChar c : run.text) {
                // Any non-space character counts, so a document of only spaces, tabs and line
                // separators has no text.
                if (!c.isSpace())
                    return true;
            }
        }
        return false;
    };
    for (const Block& block : blocks) {
        if (visible(block.paragraph))
            return true;
        for (const Row& row : block.table) {
            for (const Cell& cell : row) {
                for (const Paragraph& p : cell) {
                    if (visible(p))
                        return true;
                }
            }
        }
    }
    return false;
}

} // namespace zedo
