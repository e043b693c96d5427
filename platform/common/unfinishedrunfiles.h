#pragma once

#include <common/common_global.h>

#include <QString>

// A journal on disk of the files that runs in progress made under the
// documents folder (a client's photo and document pages). A run notes each
// file it makes and forgets it once deleted or handed over; whatever is
// still noted when the program closes, or when it starts after being killed,
// belongs to a run that never ended and is deleted.
class COMMON_EXPORT UnfinishedRunFiles
{
public:
    static void note(const QString &path);
    static void forget(const QString &path);
    // Deletes every noted file that lies directly in the documents folder
    // (no symbolic link) and empties the journal; the number deleted.
    static int removeAll();
};
