#pragma once

#include <QString>

namespace fb {

// The operating system's reason for a failed file operation (an errno value) in Russian, as the
// programs show it whatever the user's locale: the C library's own text would follow LANG and
// come in English under C.UTF-8. Empty for 0.
QString systemErrorText(int code);

} // namespace fb
