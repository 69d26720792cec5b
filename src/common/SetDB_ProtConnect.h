/*
 * Declares a dialog that adds only its constructor to TfmSetDBConnect.
 */
#pragma once

#include "common/SetDBConnect.h"

class TfmSetDB_ProtConnect : public TfmSetDBConnect {
    Q_OBJECT
public:
    explicit TfmSetDB_ProtConnect(QWidget *parent = nullptr);
};
