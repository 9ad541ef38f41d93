#pragma once

#include <QString>

#include <stdexcept>

// A database failure that the store lets reach the calling command, which
// shows text() in its message box.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_text(message)
    {
    }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
