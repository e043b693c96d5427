#pragma once

#include <QString>

#include <exception>

// Base of the program's exceptions: thrown by value, caught by reference,
// shown to the operator through message(). what() keeps the standard text.
class DefaultException : public std::exception
{
public:
    explicit DefaultException(const QString& message);

    QString message() const;

private:
    QString m_message;
};
