/*
 * Opens a report document without freezing the window. load starts a thread that reads the file
 * and, through build, turns its paragraphs and tables into a QTextDocument. Meanwhile the calling
 * thread runs a nested event loop under a wait cursor, with an event filter that swallows input
 * and turns Esc into a cancel flag. That flag is the state both threads share: the reader checks
 * it while reading and building, and load checks it again after the thread ends. The reader quits
 * the loop when done, and its result, or any exception it caught, is taken up on the caller's
 * thread after the join.
 */
#include "reports/ui/ReportDocumentLoader.h"

#include "platform/Platform.h"
#include "reports/RtfDocument.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextTable>
#include <QThread>
#include <algorithm>
#include <exception>
#include <thread>

namespace zedo {

namespace {

// While the document is read: Esc stops it; other input is held back.
class InputWhileReading : public QObject {
public:
    explicit InputWhileReading(std::atomic<bool>& cancel) : m_cancel(cancel) {
        // Installed on the application, the filter sees the events of every object before they are
        // delivered.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputWhileReading() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_cancel = true;
            // Every key press is swallowed, Esc included, once it has set the flag.
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        // Close is swallowed too, so no window closes while reading goes on.
        case QEvent::Close:
        case QEvent::ContextMenu:
            return true;
        default:
            // Paint, timer and other events pass, so the window still redraws.
            return false;
        }
    }

private:
    std::atomic<bool>& m_cancel;
};

Qt::Alignment alignment(RtfText::Align align) {
    switch (align) {
    case RtfText::Align::Center:
        return Qt::AlignHCenter;
    case RtfText::Align::Right:
        return Qt::AlignRight;
    case RtfText::Align::Justify:
        return Qt::AlignJustify;
    case RtfText::Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

void insertRuns(QTextCursor& cursor, const RtfText::Paragraph& paragraph) {
    // Alignment goes on the cursor's current block. Each run is then inserted with a fresh format,
    // so bold or italic never carries from one run to the next.
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(alignment(paragraph.align));
    cursor.setBlockFormat(block);
    for (const RtfText::Run& run : paragraph.runs) {
        QTextCharFormat format;
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.italic);
        format.setFontUnderline(run.underline);
        cursor.insertText(run.text, format);
    }
}

void insertParagraphs(QTextCursor& cursor, const std::vector<RtfText::Paragraph>& paragraphs) {
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // A new block goes only between paragraphs; the first uses the block the cursor is already
        // in, such as a table cell's.
        if (i > 0)
            cursor.insertBlock();
        insertRuns(cursor, paragraphs[i]);
    }
}

// A text table lays out in time that grows far faster than its rows, on the
// window's thread: a long one would hold the window for minutes. Its rows are then
// lines with the cells at tab stops.
constexpr std::size_t MaxLaidOutRows = 2000;

// False when stopped before the last row.
bool insertRowsAsLines(QTextCursor& cursor, const std::vector<RtfText::Row>& rows,
                       const std::atomic<bool>* cancel) {
    QTextBlockFormat line;
    QList<QTextOption::Tab> tabs;
    // Seven left tabs, 160 units apart: 160, 320, up to 1120.
    for (int column = 1; column < 8; ++column)
        tabs << QTextOption::Tab(column * 160.0, QTextOption::LeftTab);
    line.setTabPositions(tabs);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The flag is read once every 4096 rows: at r = 0, 4096, 8192 and so on.
        if ((r & 0xFFF) == 0 && cancel && cancel->load(std::memory_order_relaxed))
            return false;
        // At the very start of the document the existing empty block takes the first row; every
        // other row opens a block of its own.
        if (r > 0 || !cursor.atStart())
            cursor.insertBlock(line);
        else
            cursor.setBlockFormat(line);
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0)
                cursor.insertText(QStringLiteral("\t"));
            for (std::size_t p = 0; p < rows[r][c].size(); ++p) {
                if (p > 0)
                    cursor.insertText(QStringLiteral(" "));
                RtfText::Paragraph inLine = rows[r][c][p];
                // A line holds several cells, so each cell's paragraphs are joined by spaces and
                // forced left.
                inLine.align = RtfText::Align::Left;
                insertRuns(cursor, inLine);
            }
        }
    }
    return true;
}

// False when stopped before the last row.
bool insertTable(QTextCursor& cursor, const std::vector<RtfText::Row>& rows,
                 const std::atomic<bool>* cancel) {
    // Past MaxLaidOutRows, 2001 rows for example, the table becomes tab-separated lines instead.
    if (rows.size() > MaxLaidOutRows)
        return insertRowsAsLines(cursor, rows, cancel);
    // Columns follow the widest row, at least one; shorter rows leave their last cells empty.
    std::size_t columns = 1;
    for (const RtfText::Row& row : rows)
        columns = std::max(columns, row.size());
    QTextTableFormat format;
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorder(1);
    format.setCellSpacing(0);
    format.setCellPadding(3);
    QTextTable* table = cursor.insertTable(int(rows.size()), int(columns), format);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            QTextCursor cell = table->cellAt(int(r), int(c)).firstCursorPosition();
            insertParagraphs(cell, rows[r][c]);
        }
    }
    // Moves past the table so that what follows is inserted after it.
    cursor.movePosition(QTextCursor::End);
    return true;
}

} // namespace

std::unique_ptr<QTextDocument> ReportDocumentLoader::build(const RtfText& text,
                                                           const std::atomic<bool>* cancel) {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    bool first = true;
    for (const RtfText::Block& block : text.blocks) {
        // A table block gets no break before it. A paragraph after any earlier block starts a new
        // block with default formats, so no alignment or character format carries over.
        if (!first && !block.isTable())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        first = false;
        if (block.isTable()) {
            if (!insertTable(cursor, block.table, cancel))
                return nullptr;
        } else {
            insertRuns(cursor, block.paragraph);
        }
    }
    return document;
}

ReportDocumentLoader::Result
ReportDocumentLoader::load(const QString& path, const std::function<void(const QString&)>& status) {
    Result result;
    std::atomic<bool> cancel{false};
    std::exception_ptr failure;
    QEventLoop loop;
    QThread* gui = QThread::currentThread();
    // The reader works on this frame's locals by reference; the joins below keep them alive until
    // it ends.
    std::thread reader([&] {
        try {
            RtfDocument document(path);
            const RtfDocument::Outcome outcome = document.read(&cancel);
            if (outcome == RtfDocument::Outcome::Read) {
                result.document = build(document.text(), &cancel);
                // The document was made on the reader thread and is handed to the window's thread
                // so it can be used there.
                if (result.document)
                    result.document->moveToThread(gui);
                else
                    result.cancelled = true;
            } else {
                // Whether the read failed or was stopped, the error is taken from the document.
                result.cancelled = outcome == RtfDocument::Outcome::Cancelled;
                result.error = document.error();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Being queued to the loop, the quit is carried out by the window's thread even if the
        // reader ends before exec starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        // The reader is stopped and waited for on every path out of here.
        const struct Joiner {
            std::thread& thread;
            std::atomic<bool>& cancel;
            // The thread is still joinable here only when something between its start and the
            // normal join threw; the reader is then told to stop and waited for before the locals
            // it uses go away.
            ~Joiner() {
                if (thread.joinable()) {
                    cancel = true;
                    thread.join();
                }
            }
        } joiner{reader, cancel};
        WaitCursor wait;
        InputWhileReading input(cancel);
        status(WaitText);
        loop.exec();
        // On the normal path the thread is joined here, which leaves the Joiner nothing to do.
        reader.join();
        status(QString());
    }
    // An exception from the reader is thrown again on the caller's thread.
    if (failure)
        std::rethrow_exception(failure);
    // Esc pressed after the reader's last check still counts: a finished document is dropped.
    if (cancel && result.document) {
        result.document.reset(); // stopped after the last look at the flag
        result.cancelled = true;
    }
    return result;
}

} // namespace zedo
