/*
 * Allocates a Dataset, then sets its object name and transaction before handing it back.
 */
#include "data/NamedDataset.h"

#include "data/Dataset.h"

Dataset *namedDataset(const char *name, fb::Transaction *tr, QObject *owner)
{
    auto *ds = new Dataset(owner);
    ds->setObjectName(QString::fromLatin1(name));
    ds->setTransaction(tr);
    return ds;
}
