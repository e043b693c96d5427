#pragma once

#include <QList>
#include <QString>

// The answers of the outside check service, passed by value through the
// signals of OrdalisAPI.

// Outcome of one check: on success the parsed answer and an empty message;
// on failure a default answer and the text shown to the operator.
template<class T>
struct Reply
{
    T data{};
    bool success = false;
    QString errorMessage;
};

// The passport number as the service returns it, and whether the passport
// is invalid.
struct PassportInfo
{
    QString passportNumber;
    bool isInvalid = false;
};

// One record of the register of personal bankruptcies, each value as the
// service sends it (dates are not parsed).
struct FizBankrotInfo
{
    QString inn;
    QString snils;
    QString fio;
    QString birthDate;
    QString date;
};

// The records in the order of the service's array.
using FizBankrotInfoList = QList<FizBankrotInfo>;
