#pragma once

#include <common/commandtype.h>

#include <QList>
#include <QString>

// What must hold for any reply text, however broken: parsing never crashes,
// never reads as a success that the text does not state, and leaves every
// code a known value and every number finite.
namespace ReplyInvariants {

// The command types worth parsing a reply for: every type with a data class
// and a few without.
QList<CommandType::TypeId> commandTypes();

// Parses `text` as the reply to a command of `type`; an empty answer when
// everything holds, else what broke.
QString check(CommandType::TypeId type, const QString& text);

} // namespace ReplyInvariants
