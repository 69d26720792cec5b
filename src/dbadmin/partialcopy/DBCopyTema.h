#pragma once

#include "dbadmin/partialcopy/PartialCopyWindow.h"

#include <QPointer>

// A copy of what the chosen themes reach.
class TfmDBCopyTema : public PartialCopyWindow {
    Q_OBJECT
public:
    TfmDBCopyTema(ConnectionHost *host, fb::Transaction *transaction, QWidget *owner);

    DataGrid *ehTemaList = nullptr;
    Dataset *dstTema = nullptr;
};

extern QPointer<TfmDBCopyTema> fmDBCopyTema;
