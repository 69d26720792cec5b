/*
 * Declares the connection dialog preset for the protocol base.
 */
#pragma once

#include "common/connect/SetDBConnect.h"

class TfmSetDB_ProtConnect : public DbConnectDialog {
    Q_OBJECT
public:
    explicit TfmSetDB_ProtConnect(QWidget *parent = nullptr);
};
