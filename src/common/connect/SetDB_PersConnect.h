/*
 * Declares the connection dialog preset for the staff base.
 */
#pragma once

#include "common/connect/SetDBConnect.h"

class TfmSetDB_PersConnect : public DbConnectDialog {
    Q_OBJECT
public:
    explicit TfmSetDB_PersConnect(QWidget *parent = nullptr);
};
