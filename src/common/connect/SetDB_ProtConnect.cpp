/*
 * Hands DbConnectDialog the protocol base's kind, INI section and texts; its success message
 * leaves out the access level.
 */
#include "common/connect/SetDB_ProtConnect.h"

// The protocol base.
TfmSetDB_ProtConnect::TfmSetDB_ProtConnect(QWidget *parent)
    : DbConnectDialog({DbKind::Prot, QStringLiteral("DB_Prot"), QStringLiteral("Путь к базе протоколов"),
                       QStringLiteral("   или"), false},
                      parent)
{
    setObjectName(QStringLiteral("fmSetDB_ProtConnect"));
}
