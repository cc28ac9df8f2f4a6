#pragma once

#include <QString>

namespace zedo {

// The files that come with the program (help pages, demonstration data), found
// beside the running executable: <bin>/../share/zedo. An installed program finds
// them under its prefix; a build folder mirrors that layout (build/share/zedo), so
// nothing depends on where the sources were.
class ProgramData {
public:
    // <folder of the executable>/../share/zedo, cleaned; empty before a
    // QCoreApplication exists.
    static QString folder();
    static QString helpSource();
    static QString demoSource();
};

} // namespace zedo
