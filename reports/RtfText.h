#pragma once

#include <QString>
#include <vector>

namespace zedo {

// What the report view shows of an RTF document: paragraphs and tables of plain
// text with bold, italic and underline. Nothing in it refers to anything outside
// the document (no pictures, no links, no markup), so showing it reads nothing else.
struct RtfText {
    struct Run {
        QString text;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };
    enum class Align { Left, Center, Right, Justify };
    struct Paragraph {
        std::vector<Run> runs;
        Align align = Align::Left;
    };
    using Cell = std::vector<Paragraph>;
    using Row = std::vector<Cell>;
    // A paragraph, or a table when it has rows.
    struct Block {
        Paragraph paragraph;
        std::vector<Row> table;
        bool isTable() const { return !table.empty(); }
    };

    std::vector<Block> blocks;

    // The text, paragraphs and table rows on lines of their own, cells separated by
    // tabs.
    QString plainText() const;
    // True when some text other than blanks is there.
    bool hasText() const;
};

} // namespace zedo
