#pragma once

#include "core/ClassifierEdition.h"
#include "tools/CsvReader.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <array>
#include <functional>

namespace zedo {

struct AuxiliaryTable;
struct ClassifierInfo;
class DatabaseBuilder;

// Builds a classifier database from CSV files: the classifier table (header
// K_O_D,INTERPRET,REL_KOD,NUM_UR and the classifier's description columns) and
// its auxiliary tables. Everything is checked before the database appears: on
// any error no file is left at the destination and error() names the file, the
// line and the problem.
class ClassifierImporter {
public:
    // auxiliary: auxiliary table name -> its CSV file.
    bool import(const QString& table, const QString& csvPath,
                const QMap<QString, QString>& auxiliary, const QString& databasePath,
                const QByteArray& password);
    // How the CSV files are encoded; UTF-8 unless told otherwise.
    void setEncoding(CsvReader::Encoding encoding) { m_encoding = encoding; }
    // Where the rows come from, kept in the database for the user to see.
    void setEdition(const ClassifierEdition& edition) { m_edition = edition; }
    // Reads and checks the classifier table's file as import() does, with the same
    // refusals, and builds nothing: for comparing an edition with the installed one.
    bool check(const QString& table, const QString& csvPath);
    // Called with the code, name and parent of each row of the classifier table as it
    // is read (UTF-8, valid during the call), by import() and check() alike.
    using RowObserver =
        std::function<void(QByteArrayView code, QByteArrayView name, QByteArrayView parent)>;
    void setRowObserver(RowObserver observer) { m_observer = std::move(observer); }
    QString error() const { return m_error; }
    int rowCount() const { return m_rows; }
    // The rows imported at each level (index 1..9; 0 unused).
    const std::array<int, 10>& rowsPerLevel() const { return m_perLevel; }

private:
    bool fail(const QString& file, int line, const QString& problem);
    // Without a builder the rows are only checked.
    bool importMain(const ClassifierInfo& info, const QString& csvPath, DatabaseBuilder* build);
    bool begin(const QString& table);
    bool importAuxiliary(const AuxiliaryTable& a, const QString& path, DatabaseBuilder& build);
    void recordEdition(DatabaseBuilder& build);

    CsvReader::Encoding m_encoding = CsvReader::Encoding::Utf8;
    ClassifierEdition m_edition;
    RowObserver m_observer;
    QString m_error;
    int m_rows = 0;
    std::array<int, 10> m_perLevel{};
};

} // namespace zedo
