#include "tools/ClassifierConnections.h"

#include "core/Connection.h"
#include "platform/SettingsStore.h"

namespace zedo {

ClassifierConnections::ClassifierConnections(const SettingsStore& settings)
    : m_settings(settings) {}

ClassifierConnections::~ClassifierConnections() = default;

Connection& ClassifierConnections::of(const QString& table) {
    std::unique_ptr<Connection>& db = m_open[table];
    if (!db) {
        // Kept only once open: a failed opening is tried again on the next ask.
        auto opened = std::make_unique<Connection>();
        opened->open(m_settings.classifierValue(table, QStringLiteral("Path")),
                     Connection::Mode::ReadOnly, m_settings.databasePassword());
        db = std::move(opened);
    }
    return *db;
}

void ClassifierConnections::clear() {
    m_open.clear();
}

} // namespace zedo
