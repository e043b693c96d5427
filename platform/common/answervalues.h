#pragma once

#include <common/common_global.h>
#include <common/customervalues.h>

#include <QString>

// What a peer's answer says of itself rather than of a customer, declared
// once for every reader of answers (the gateway's parameters, the check
// service's members). It is told by what a value is, whatever it is called:
// - a free text: a sentence of words, one of them of small letters and no
//   abbreviation («Абонент не найден», "Keep this receipt", «Штраф за
//   превышение скорости»): its messages, notes, descriptions and purposes.
//   It is never a customer's value itself; a log masks in it every
//   customer's value known;
// - a figure or a moment: an amount ("R 180.00"), a quantity ("112.4"), a
//   date with its time; or a word of the catalogue's (PersonalData::isOwn);
// - a code of its own in Latin letters of one case ("error", "NOT_FOUND",
//   "ARR");
// and by the names under which it gives the codes and figures no shape
// tells from a customer's (a receipt number from an account): the kinds and
// units of what was sold, its receipts and references, its amounts and
// dates written bare, a prepaid meter's technical codes. Such a name tells
// of the value given under it, never of an object or a list under it.
// Every other value an answer gives is a customer's, whatever it is called.
namespace AnswerValues {

// Whether the answer says of itself the value it gives under the name (a
// parameter's or a JSON member's, letter case ignored).
COMMON_EXPORT bool isOwn(const QString &name, const QString &value);

// Whether the text is JSON (an object or an array); if so, what of it is a
// customer's: every string or number at any depth but what the answer says
// of itself, each under the name of the member that holds it or holds the
// list it is in.
COMMON_EXPORT bool readJson(const QString &text, CustomerValues::Found *found);

} // namespace AnswerValues
