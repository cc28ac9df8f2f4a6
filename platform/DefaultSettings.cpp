#include "platform/DefaultSettings.h"

#include <utility>

namespace zedo {

namespace {
// The password every classifier database is keyed with unless the installation
// sets its own in ZEDO.ini.
const std::pair<const char16_t*, const char16_t*> Defaults[] = {
    {setting::DatabasePassword, u"71kqx48HRTme"},
};
} // namespace

QString defaultProgramSetting(const QString& name) {
    for (const auto& [key, value] : Defaults) {
        if (name.compare(QString::fromUtf16(key), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(value);
    }
    return {};
}

} // namespace zedo
