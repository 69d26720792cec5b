#pragma once

#include "app/SettingsNode.h"

#include <QString>

namespace app {

// The per-user settings file: INI text whose section "FormSettings" holds one entry per form,
// a one-line JSON object under the form's key. Other sections belong to their programs.
namespace UserSettings {

QString formSection();

// The entry of a form. A missing file, key or an entry that is not a JSON object gives an empty
// node, so the form keeps its design layout; other entries are not affected.
SettingsNode readFormEntry(const QString &file, const QString &key);

// Rewrites the file with this one entry changed, atomically; every other line stays as it was.
// False, with the reason, when the file cannot be read back or written: it then holds what it held.
bool writeFormEntry(const QString &file, const QString &key, const SettingsNode &entry, QString *error = nullptr);
bool writeValue(const QString &file, const QString &section, const QString &key, const QString &value,
                QString *error = nullptr);

} // namespace UserSettings
} // namespace app
