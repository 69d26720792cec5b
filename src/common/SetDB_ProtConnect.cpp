/*
 * Sets up the shared connection dialog for kind 3, the protocol base, through its base
 * constructor's arguments.
 */
#include "common/SetDB_ProtConnect.h"

// The protocol base.
TfmSetDB_ProtConnect::TfmSetDB_ProtConnect(QWidget *parent)
    : TfmSetDBConnect({3, QStringLiteral("DB_Prot"), QStringLiteral("Путь к базе протоколов"),
                       QStringLiteral("   или"), false},
                      parent)
{
    setObjectName(QStringLiteral("fmSetDB_ProtConnect"));
}
