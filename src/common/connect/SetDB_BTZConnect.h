#pragma once

#include "common/connect/SetDBConnect.h"

class TfmSetDB_BTZConnect : public DbConnectDialog {
    Q_OBJECT
public:
    // showLevel: the success message names the access level (a program that reads none says only
    // that the base is connected).
    explicit TfmSetDB_BTZConnect(QWidget *parent = nullptr, bool showLevel = true);
};
