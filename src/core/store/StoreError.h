#pragma once

#include <QString>

#include <stdexcept>

// A database failure inside the store. Only store code throws and catches it:
// every public store function reports it through its errorText instead.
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

// Runs body, which may throw StoreError; false with the error's text then.
// errorText is cleared first.
template <typename Body>
bool RunStoreCall(QString &errorText, Body body)
{
    errorText.clear();
    try {
        body();
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    return true;
}
