// The settings JSON reader: a node that was read is written on one line, and what is read back
// from that text, through the UTF-8 of the settings file, is written the same again.
#include "FuzzCheck.h"

#include "app/SettingsNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    app::SettingsNode node;
    if (!app::SettingsNode::fromJson(text, &node)) {
        FUZZ_CHECK(node.isEmpty());
        return 0;
    }
    const QString json = node.toJson();
    FUZZ_CHECK(!json.contains(QLatin1Char('\n')) && !json.contains(QLatin1Char('\r')));
    app::SettingsNode back;
    FUZZ_CHECK(app::SettingsNode::fromJson(QString::fromUtf8(json.toUtf8()), &back));
    FUZZ_CHECK(back.keys() == node.keys());
    FUZZ_CHECK(back.toJson() == json);
    return 0;
}
