#include "common/connect/SetDB_BTZConnect.h"

// The test-task base; its success message shows the access level.
TfmSetDB_BTZConnect::TfmSetDB_BTZConnect(QWidget *parent, bool showLevel)
    : DbConnectDialog({DbKind::BTZ, QStringLiteral("DB_BTZ"), QStringLiteral("Путь к базе тестовых заданий"),
                       QStringLiteral("  или"), showLevel},
                      parent)
{
    setObjectName(QStringLiteral("fmSetDB_BTZConnect"));
}
