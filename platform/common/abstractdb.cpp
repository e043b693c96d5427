#include "abstractdb.h"

AbstractDb::AbstractDb(QObject *parent)
    : QObject(parent)
{
}

AbstractDb::~AbstractDb() = default;
