#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace zedo {

class CatalogueStore;
class Connection;

// The report documents of a demonstration installation: one short RTF document
// per classifier, a title and a table of its first top-level codes, registered in
// the catalogue as a report so that the report catalogue and the report view have
// something to show.
class DemoReports {
public:
    // How many top-level codes the table lists at most.
    static constexpr int TableRows = 8;

    DemoReports(CatalogueStore& catalogue, QString folder, QDateTime moment);

    // Writes and registers the document of one classifier, whose database is open
    // on `classifier`. False with the reason in error().
    bool make(Connection& classifier, const QString& table, const QString& menuName);
    const QString& error() const { return m_error; }
    int written() const { return m_written; }

    using Row = std::pair<QString, QString>; // code, name
    // The document's RTF text, plain ASCII: Russian letters as Windows-1251 byte
    // escapes, anything else beyond ASCII as a \u escape.
    static QByteArray document(const QString& menuName, const std::vector<Row>& rows);
    static QString fileName(const QString& table);

private:
    static QByteArray rtfText(const QString& text);
    static std::vector<Row> topCodes(Connection& classifier, const QString& table);

    CatalogueStore& m_catalogue;
    QString m_folder;
    QDateTime m_moment;
    QString m_error;
    int m_written = 0;
};

} // namespace zedo
