/*
 * Carries the text given at construction to whoever catches the exception.
 */
#include "defaultexception.h"

DefaultException::DefaultException(const QString& message)
    : m_message(message)
{
}

QString DefaultException::message() const
{
    return m_message;
}
