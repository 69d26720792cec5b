/*
 * Hands DbConnectDialog the staff base's kind, INI section and texts; its success message leaves
 * out the access level.
 */
#include "common/connect/SetDB_PersConnect.h"

// The staff base.
TfmSetDB_PersConnect::TfmSetDB_PersConnect(QWidget *parent)
    : DbConnectDialog({DbKind::Person, QStringLiteral("DB_Pers"), QStringLiteral("Путь к базе сотрудников"),
                       QStringLiteral("   или"), false},
                      parent)
{
    setObjectName(QStringLiteral("fmSetDB_PersConnect"));
}
