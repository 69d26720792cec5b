/*
 * Declares a dialog that adds only its constructor to DbConnectDialog.
 */
#pragma once

#include "common/SetDBConnect.h"

class TfmSetDB_BTZConnect : public DbConnectDialog {
    Q_OBJECT
public:
    explicit TfmSetDB_BTZConnect(QWidget *parent = nullptr);
};
