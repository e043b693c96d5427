#pragma once

#include <QString>

// What the name a peer's answer gives a value under says the value is, read
// by the words of the name however it is written: "errorMessage",
// "ERROR_MESSAGE", "lastname", "LastName", "clientINN", "dogovor_surname",
// "ДатаРождения". The last word says what the field holds ("accountStatus"
// holds a status, "phoneFormat" a format); the others whose it is.
namespace AnswerNames {

enum class Holds {
    // The name says nothing: the value's shape tells.
    Nothing,
    // The answer's own result: a message, an error, a status, a detail or a
    // result ("errorMessage", "statusText", "resultCode"), or a
    // description, text, code, reason or type given in one ("description"
    // in "error").
    Result,
    // A person's value: a name in any letters ("lastName", "fio",
    // "dogovor_surname", "Фамилия"), an address, a date of birth, a
    // document ("passport", "inn", "snils"), a phone, an e-mail, an
    // account, a contract or a card; and whatever a field named by the
    // person it belongs to holds ("payer", "recipientName", «Плательщик»,
    // "abonent"), or a member of such a field gives.
    PersonsValue
};

// What a value given under the name holds; `within` is the name of the
// member or parameter the value stands in, if any.
Holds whatHolds(const QString &name, const QString &within = QString());

// Whether the name is one the gateway's answers give their own codes and
// figures under: the kinds and units of what was sold, its receipts and
// references, its amounts and dates written bare, a prepaid meter's
// technical codes.
bool givesOwnCodes(const QString &name);

} // namespace AnswerNames
