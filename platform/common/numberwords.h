#pragma once

#include <QString>

// Numbers and months in Russian words. Used by Utillity only.
class NumberWords
{
public:
    static QString number(qint64 value);
    static QString monthGenitive(int month);
};
