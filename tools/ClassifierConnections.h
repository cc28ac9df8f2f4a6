#pragma once

#include <QString>
#include <map>
#include <memory>

namespace zedo {

class Connection;
class SettingsStore;

// The installed classifiers' databases, each opened read-only the first time a
// command asks for it and kept for the rest of its scan of list files.
class ClassifierConnections {
public:
    explicit ClassifierConnections(const SettingsStore& settings);
    ~ClassifierConnections();

    // The open database of the table. Throws DbError when it cannot be opened.
    Connection& of(const QString& table);
    void clear();

private:
    const SettingsStore& m_settings;
    std::map<QString, std::unique_ptr<Connection>> m_open;
};

} // namespace zedo
