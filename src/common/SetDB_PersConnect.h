/*
 * Declares a dialog that adds only its constructor to TfmSetDBConnect.
 */
#pragma once

#include "common/SetDBConnect.h"

class TfmSetDB_PersConnect : public TfmSetDBConnect {
    Q_OBJECT
public:
    explicit TfmSetDB_PersConnect(QWidget *parent = nullptr);
};
