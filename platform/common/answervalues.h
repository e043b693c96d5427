#pragma once

#include <common/common_global.h>
#include <common/customervalues.h>

#include <QString>
#include <QStringList>

// What a peer's answer says of itself rather than of a customer, declared
// once for every reader of answers (the gateway's parameters, the check
// service's members). Where a value stands decides first, by what the name
// it is given under says it holds (AnswerNames):
// - the answer's own result (a message, an error, a status, a detail, a
//   result, and the description or code of one) is never a customer's
//   value, whatever it holds ("Success", «Ошибка», "Invalid Token");
// - a person's value (a name in any letters, an address, a date of birth,
//   a document, a phone, an e-mail, an account, a contract, a card) is
//   always one, whatever its shape ("SEMENOV", «семенов петр ильич»).
// Elsewhere its shape tells:
// - a free text: a sentence of words, one of them of small letters and no
//   abbreviation («Абонент не найден», "Keep this receipt", «Штраф за
//   превышение скорости»): its notes, descriptions and purposes. It is
//   never a customer's value itself; a log masks in it every customer's
//   value known;
// - a figure or a moment: an amount ("R 180.00"), a quantity ("112.4"), a
//   date with its time; or a word of the catalogue's (PersonalData::isOwn);
// - a code of its own in Latin letters of one case ("error", "NOT_FOUND",
//   "ARR");
// - a code or figure of one word given under a name the gateway gives its
//   own under (a receipt number, "expire", "face", AnswerNames).
// Every other value an answer gives is a customer's.
namespace AnswerValues {

// Whether the answer says of itself the value it gives under the name (a
// parameter's or a JSON member's, letter case ignored), standing in the
// member or parameter named `within`, if any.
COMMON_EXPORT bool isOwn(const QString &name, const QString &value, const QString &within = QString());

// Whether the text is JSON (an object or an array); if so, what of it is a
// customer's: every string or number at any depth but what the answer says
// of itself, each under the name of the member that holds it or holds the
// list it is in, within the member around it. The text itself is given
// under the name, if any (a gateway's parameter).
COMMON_EXPORT bool readJson(const QString &text, CustomerValues::Found *found, const QString &name = QString());

// What the value the answer gives under the name carries of a customer, as
// meant: the members of its JSON text that do (readJson), else the value
// itself unless the answer says it of itself (isOwn).
COMMON_EXPORT QStringList customersValues(const QString &name, const QString &value);

} // namespace AnswerValues
