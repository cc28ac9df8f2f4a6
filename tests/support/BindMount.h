#pragma once

#include <QString>

// A folder mounted a second time on another one for the lifetime of the object, as
// a bind mount or a second mount of one share shows it; read-only when asked (the
// one way to make a file that even root cannot remove). Mounting needs root:
// mounted() says whether it worked.
class BindMount {
public:
    BindMount(const QString& folder, const QString& on, bool readOnly);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QString m_on;
    bool m_mounted = false;
};
