#pragma once

#include <QString>

namespace zedo {

// The formats in which publishers ship classifiers, recognised by content, and the
// conversion of such a file into the program's own CSV shape for the import.
class OfficialFormat {
public:
    enum class Kind { OwnCsv, RosstatOkved, OkpdXml };

    static Kind detect(const QString& path);
    // The classifier table a publisher's format fills; empty for the own CSV shape.
    static QString table(Kind kind);
    static QString title(Kind kind);
    // Reads and checks the publisher's file and writes it as target in the own CSV
    // shape (UTF-8). False with error naming the source file and its position.
    static bool convert(Kind kind, const QString& source, const QString& target, QString* error);
};

} // namespace zedo
