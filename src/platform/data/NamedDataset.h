#pragma once

class Dataset;
class QObject;

namespace fb {
class Transaction;
}

// A dataset named name (its objectName) in transaction tr, owned by owner; its statements are
// still to be set.
Dataset *namedDataset(const char *name, fb::Transaction *tr, QObject *owner);
