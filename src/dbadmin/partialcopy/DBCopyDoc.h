#pragma once

#include "dbadmin/partialcopy/PartialCopyWindow.h"

#include <QPointer>

// A copy of what the chosen documents reach.
class TfmDBCopyDoc : public PartialCopyWindow {
    Q_OBJECT
public:
    TfmDBCopyDoc(ConnectionHost *host, fb::Transaction *transaction, QWidget *owner);

    DataGrid *ehDocList = nullptr;
    Dataset *dstDoc = nullptr;
};

extern QPointer<TfmDBCopyDoc> fmDBCopyDoc;
