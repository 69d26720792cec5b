// velt-createdb <btz|person|prot> <path> [--level N]
// Makes a new empty base of the system under the system's database account.

#include "common/account/DbAccount.h"
#include "common/dbcreate/DbCreator.h"

#include "app/Application.h"
#include "fb/Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// Returns the exit code for a wrong command line, 2; main() uses 1 for an existing target or a
// failed creation.
int usage(QTextStream &err)
{
    err << "Использование: velt-createdb <btz|person|prot> <файл> [--level N]\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app::usePrivateLockFolder();
    QTextStream err(stderr);

    const QStringList args = app.arguments().mid(1);
    QString kindName;
    QString path;
    int level = 1;
    bool levelGiven = false;
    // Options may stand anywhere; the first plain word is the kind, the second the path, a third
    // is an error. For "btz --level 3 a.fdb" the option at index 1 moves i to 2 to read 3, and the
    // loop goes on with the path at index 3.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--level")) {
            if (i + 1 >= args.size())
                return usage(err);
            bool ok = false;
            level = args.at(++i).toInt(&ok);
            if (!ok) {
                // i already stands on the value, so the message quotes the rejected word.
                err << "Уровень доступа должен быть целым числом: " << args.at(i) << "\n";
                return 2;
            }
            levelGiven = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(err);
        } else if (kindName.isEmpty()) {
            kindName = a;
        } else if (path.isEmpty()) {
            path = a;
        } else {
            return usage(err);
        }
    }
    if (kindName.isEmpty() || path.isEmpty())
        return usage(err);

    DbKind kind;
    // The kind is accepted in any letter case. Each unknown word returns, so kind is set beyond
    // this chain.
    const QString k = kindName.toLower();
    if (k == QLatin1String("btz"))
        kind = DbKind::BTZ;
    else if (k == QLatin1String("person"))
        kind = DbKind::Person;
    else if (k == QLatin1String("prot"))
        kind = DbKind::Prot;
    else
        return usage(err);
    // The flag is needed because level starts at 1: the number alone cannot tell whether the
    // option was given.
    if (levelGiven && kind != DbKind::BTZ) {
        err << "Уровень доступа задаётся только для базы тестовых заданий\n";
        return 2;
    }

    // A dangling link counts as existing too: creating through it would write elsewhere.
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        err << "Файл " << path << " уже существует\n";
        return 1;
    }

    const DbAccount account = DbAccount::load();
    if (!account.fileError().isEmpty())
        err << account.fileError() << "\n";

    try {
        // createBase() removes an unfinished file itself, so the handlers only report.
        createBase(kind, path, account.userName(), account.password(), level);
    } catch (const fb::Error &e) {
        err << "Ошибка создания БД: " << e.message() << "\n";
        return 1;
    } catch (const std::exception &e) {
        err << "Ошибка создания БД: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
