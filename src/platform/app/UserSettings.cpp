#include "app/UserSettings.h"

#include "app/IniFile.h"

namespace app {
namespace UserSettings {

QString formSection()
{
    return QStringLiteral("FormSettings");
}

SettingsNode readFormEntry(const QString &file, const QString &key)
{
    IniFile ini(file);
    SettingsNode node;
    if (!ini.load())
        return node;
    SettingsNode::fromJson(ini.value(formSection(), key), &node);
    return node;
}

bool writeValue(const QString &file, const QString &section, const QString &key, const QString &value, QString *error)
{
    IniFile ini(file);
    // A file that exists but cannot be read is not overwritten: its other entries would be lost.
    if (!ini.load(error))
        return false;
    if (!ini.setValue(section, key, value)) {
        if (error)
            *error = QStringLiteral("Недопустимое имя или значение параметра %1").arg(key);
        return false;
    }
    return ini.save(error);
}

bool writeFormEntry(const QString &file, const QString &key, const SettingsNode &entry, QString *error)
{
    return writeValue(file, formSection(), key, entry.toJson(), error);
}

} // namespace UserSettings
} // namespace app
