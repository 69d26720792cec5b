#include "common/compose/CompositionLoader.h"

#include "common/compose/TemaDocModel.h"
#include "data/Dataset.h"
#include "fb/Query.h"

namespace {

const QString SqlStoredRows =
    QStringLiteral("Select t.TemaCode, t.TemaLevel, t.DocCode, t.DocLevel, t.QuestCnt, t.Grp from TaskList t"
                   " where TaskCode = :TaskCode");

} // namespace

int CompositionLoader::loadProgram(TemaDocModel &model, Dataset &themes, int progCode, int progLevel,
                                   composition::Docs docs) const
{
    model.clear();
    themes.close();
    themes.setParam(QStringLiteral("ProgCode"), progCode);
    themes.setParam(QStringLiteral("ProgLevel"), progLevel);
    themes.open();
    themes.fetchAll();
    addThemes(model, themes);
    return addDocs(model, progCode, progLevel, docs);
}

int CompositionLoader::loadTemplate(TemaDocModel &model, Dataset &themes, int taskCode, int progCode, int progLevel,
                                    Counts counts) const
{
    const int questions = loadProgram(model, themes, progCode, progLevel, composition::Docs::LinkedToTheme);
    model.applyStoredRows(storedRows(taskCode));
    if (counts == Counts::HeldToPresent)
        model.clampCounts();
    model.arrangeThemes();
    return questions;
}

void CompositionLoader::addThemes(TemaDocModel &model, Dataset &themes)
{
    const int codeField = themes.fieldIndex(QStringLiteral("TEMACODE"));
    const int levelField = themes.fieldIndex(QStringLiteral("TEMALEVEL"));
    const int nameField = themes.fieldIndex(QStringLiteral("TEMANAME"));
    for (int row = 0; row < themes.rowCount(); ++row)
        model.addTema(themes.value(row, levelField).toInt(), themes.value(row, codeField).toInt(),
                      themes.value(row, nameField).toString());
}

int CompositionLoader::addDocs(TemaDocModel &model, int progCode, int progLevel, composition::Docs docs) const
{
    fb::Query q(m_tr, composition::docsSql(docs));
    q.setParam(QStringLiteral("ProgCode"), progCode);
    q.setParam(QStringLiteral("ProgLevel"), progLevel);
    q.execute();
    // The rows come theme by theme; a theme the list does not hold takes none of them.
    while (q.next()) {
        const int tema = model.temaOf(q.value(1).toInt(), q.value(0).toInt());
        if (tema > 0)
            model.addDoc(tema, q.value(2).toInt(), q.value(3).toInt(), q.value(4).toString(), q.value(5).toInt());
    }
    q.close();
    int questions = 0;
    for (int tema = 1; tema <= model.lastTema(); ++tema)
        questions += model.Themes().at(tema).qCnt;
    return questions;
}

QList<TaskListRow> CompositionLoader::storedRows(int taskCode) const
{
    QList<TaskListRow> rows;
    fb::Query q(m_tr, SqlStoredRows);
    q.setParam(QStringLiteral("TaskCode"), taskCode);
    q.execute();
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                     q.value(5).toInt()});
    q.close();
    return rows;
}
