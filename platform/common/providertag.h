#pragma once

#include <common/common_global.h>

#include <QList>
#include <QString>

// A flag of a provider for one payment scheme ("default" when the catalogue
// names none). Flags the library reads: "check" and "final" (see Provider).
class COMMON_EXPORT ProviderTag
{
public:
    QString paySchema;
    QString flag;
};

typedef QList<ProviderTag> ProviderTagList;
