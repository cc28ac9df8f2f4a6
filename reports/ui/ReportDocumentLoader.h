#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QTextDocument;

namespace zedo {

struct RtfText;

// Reads a report document into a text document on a thread of its own: the window
// goes on painting meanwhile, Esc stops the reading, and every other key or click
// waits until it is over, so that nothing starts in between.
class ReportDocumentLoader {
public:
    struct Result {
        // Null when the document was not read: then `error` says why, or the user
        // stopped it (`cancelled`).
        std::unique_ptr<QTextDocument> document;
        QString error;
        bool cancelled = false;
    };

    // `status` is told the waiting text, then an empty one.
    static Result load(const QString& path, const std::function<void(const QString&)>& status);

    // The text as formatted paragraphs and tables; nothing in it loads a resource or
    // is a link. Null when `cancel` was set on the way.
    static std::unique_ptr<QTextDocument> build(const RtfText& text,
                                                const std::atomic<bool>* cancel = nullptr);

    static inline const QString WaitText = QStringLiteral("Чтение отчета. Ждите... (Esc — отмена)");
};

} // namespace zedo
