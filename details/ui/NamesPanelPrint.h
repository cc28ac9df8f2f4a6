#pragma once

#include <QFont>
#include <QString>
#include <memory>

class QPrinter;
class QTextDocument;

namespace zedo {

class NamesPanelModel;

// The pages of the names panel: its lines as the panel shows them, code lines in
// red, in the panel's font. The same pages go to a printer or to a PDF file.
class NamesPanelPrint {
public:
    NamesPanelPrint(const NamesPanelModel& panel, const QFont& font);
    ~NamesPanelPrint();

    // Prints on `printer` as a job of this title; false when the printer refused.
    bool print(QPrinter& printer, const QString& title) const;
    const QTextDocument& document() const { return *m_document; }

private:
    std::unique_ptr<QTextDocument> m_document;
};

} // namespace zedo
