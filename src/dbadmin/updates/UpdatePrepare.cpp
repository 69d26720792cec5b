#include "dbadmin/updates/UpdatePrepare.h"

#include "fb/Errors.h"
#include "fb/Query.h"

namespace jobs {

Job prepareUpdateBTZ()
{
    Job j = copyBTZ();
    j.targetFirst = true;
    j.generators = {QStringLiteral("GN_QCARDSET"), QStringLiteral("GN_TASKCODE"), QStringLiteral("GN_TESTCODE")};
    // Sys goes last, its CurLevel one up; the whole copy's later step texts are not shown.
    QList<Table> tables;
    Table sys;
    for (Table t : j.tables) {
        t.stepText.clear();
        if (t.name == QLatin1String("Quest")) {
            t.stepText = QStringLiteral("Перенос сведений о вопросах");
            t.stepPosition = 10;
        } else if (t.name == QLatin1String("Answer")) {
            t.stepText = QStringLiteral("Перенос сведений об ответах");
            t.stepPosition = 60;
        }
        if (t.name == QLatin1String("Sys"))
            sys = t;
        else
            tables << t;
    }
    sys.columns = {{QStringLiteral("Param"), ColumnType::AsIs},
                   {QStringLiteral("Content"), ColumnType::LevelUp},
                   {QStringLiteral("Script"), ColumnType::AsIs}};
    tables << sys;
    j.tables = tables;
    // A level that cannot be raised is refused before anything is built. A source without the
    // row gives a package without one, which the accept then refuses.
    j.check = [](fb::Query &source) {
        source.setSql(QStringLiteral("Select Content from Sys where Param='CurLevel'"));
        source.execute();
        if (!source.next())
            return;
        bool ok = false;
        if (!source.value(0).isNull())
            source.value(0).toString().trimmed().toInt(&ok);
        if (!ok)
            throw fb::ClientError(QStringLiteral("Уровень доступа исходной базы не является целым числом"));
    };
    j.successText = QStringLiteral("Подготовка обновления БД завершена. Сформирован файл\n");
    j.successCaption = QStringLiteral("Экспорт");
    j.failureText = QStringLiteral("Ошибка подготовки обновления БД");
    return j;
}

} // namespace jobs
