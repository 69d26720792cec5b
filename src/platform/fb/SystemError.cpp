/*
 * Turns an error number into a short Russian phrase through one switch. The number comes in as an
 * argument and errno itself is not read here, so the caller must save it before another library
 * call overwrites it.
 */
#include "fb/SystemError.h"

#include <cerrno>

namespace fb {

QString systemErrorText(int code)
{
    switch (code) {
    // Zero is answered before the default, which would otherwise report success as error 0.
    case 0: return QString();
    case ENOSPC: return QStringLiteral("на диске нет свободного места");
    case EDQUOT: return QStringLiteral("исчерпана дисковая квота");
    case ENOENT: return QStringLiteral("файл не найден");
    case EACCES: return QStringLiteral("нет прав доступа");
    case EPERM: return QStringLiteral("операция не разрешена");
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case EFBIG: return QStringLiteral("файл слишком велик");
    case EIO: return QStringLiteral("ошибка ввода-вывода диска");
    case ENOTDIR: return QStringLiteral("часть пути не является папкой");
    case EISDIR: return QStringLiteral("это папка, а не файл");
    case EBUSY: return QStringLiteral("файл или устройство занято");
    case EEXIST: return QStringLiteral("файл уже существует");
    case EXDEV: return QStringLiteral("файл нельзя перенести на другой диск");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case ELOOP: return QStringLiteral("слишком много символических ссылок");
    case EMLINK: return QStringLiteral("слишком много ссылок на файл");
    // The limit of the process and that of the whole system read the same to the user.
    case EMFILE:
    case ENFILE: return QStringLiteral("открыто слишком много файлов");
    case ETXTBSY: return QStringLiteral("файл занят выполняемой программой");
    case ENXIO:
    case ENODEV: return QStringLiteral("устройство недоступно");
    case EINVAL: return QStringLiteral("недопустимое имя или операция");
    case ENOTEMPTY: return QStringLiteral("папка не пуста");
    case ENOMEM: return QStringLiteral("не хватает памяти");
    case EAGAIN: return QStringLiteral("ресурс временно недоступен");
    case EINTR: return QStringLiteral("операция прервана");
    case ESTALE: return QStringLiteral("файл на сетевом диске больше недоступен");
    case ETIMEDOUT: return QStringLiteral("истекло время ожидания");
    // A code without a phrase keeps its number, so it can still be looked up: 9999 gives
    // "системная ошибка 9999". A new case must differ in value from those above, and on Linux
    // EWOULDBLOCK equals EAGAIN.
    default: return QStringLiteral("системная ошибка %1").arg(code);
    }
}

} // namespace fb
