#pragma once

#include "dbadmin/partialcopy/PartialCopyWindow.h"

#include <QPointer>

// A copy of the chosen training programs whole, with the questions they hold.
class TfmDBCopyProg : public PartialCopyWindow {
    Q_OBJECT
public:
    TfmDBCopyProg(ConnectionHost *host, fb::Transaction *transaction, QWidget *owner);

    DataGrid *ehProgList = nullptr;
    Dataset *dstProgramm = nullptr;
};

extern QPointer<TfmDBCopyProg> fmDBCopyProg;
