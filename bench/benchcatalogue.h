#pragma once

#include <dbworker/sqlitewrk.h>

#include <common/commission.h>
#include <common/group.h>
#include <common/logo.h>
#include <common/provider.h>
#include <common/rate.h>

#include <QString>

#include <vector>

// What the catalogue benchmarks share: a catalogue shaped like the gateway's
// and the program's database files to store it in.
namespace BenchCatalogue {

const int ProviderCount = 10000;
const int FieldCount = 5;
const int GroupCount = 2000;

struct Catalogue
{
    ProviderList providers;
    GroupList groups;
    LogoList logos;
    CommissionList commissions;
    RateList rates;
};

// ProviderCount providers ("Provider prv00042"), FieldCount fields each (the
// first a list of two entries), a group, two schemes and a tag each; a
// commission, a rate and a logo for each; GroupCount groups with a parent
// and a logo.
Catalogue makeCatalogue();

// The four database files as the program makes them, in the folder.
bool makeDatabases(const QString &folder);
// The worker connected to the folder, with operator 1 known and active.
bool connectWorker(SQLiteWrk &worker, const QString &folder);
// The catalogue stored through the worker's updates, as the handler stores it.
bool storeThroughWorker(SQLiteWrk &worker, Catalogue &catalogue);

} // namespace BenchCatalogue
