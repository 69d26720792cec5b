/*
 * Fills a TemaDocModel from the base and copies its themes into the caller's in-memory dataset. A
 * program load runs one composition query, whose rows bring themes and documents together. A
 * template load does the same first, then lays the rows stored in TaskList over the result. The
 * queries run in the transaction given to the constructor.
 */
#include "common/compose/CompositionLoader.h"

#include "common/compose/TemaDocModel.h"
#include "data/Dataset.h"
#include "data/DatasetTypes.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

namespace {

const QString SqlStoredRows =
    QStringLiteral("Select t.TemaCode, t.TemaLevel, t.DocCode, t.DocLevel, t.QuestCnt, t.Grp from TaskList t"
                   " where TaskCode = :TaskCode");

} // namespace

int CompositionLoader::loadProgram(TemaDocModel &model, Dataset &themes, int progCode, int progLevel,
                                   composition::Docs docs) const
{
    model.clear();
    const int questions = addThemes(model, progCode, progLevel, docs);
    showThemes(themes, model);
    return questions;
}

// The order matters: the stored rows are matched with documents loadProgram has already listed,
// clamping needs the stored counts in place, and arranging comes last so that it works on the
// final counts. The result is the program's question total, not the number the template selects.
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

QList<FieldInfo> CompositionLoader::themeFields()
{
    return {
        FieldInfo(QStringLiteral("TEMALEVEL"), QMetaType::Int), FieldInfo(QStringLiteral("TEMACODE"), QMetaType::Int),
        FieldInfo(QStringLiteral("TEMANAME"), QMetaType::QString), FieldInfo(QStringLiteral("QCNT"), QMetaType::Int)};
}

void CompositionLoader::showThemes(Dataset &themes, const TemaDocModel &model)
{
    if (!themes.isActive()) {
        themes.setFields(themeFields());
        themes.open();
    }
    QList<QVector<QVariant>> rows;
    rows.reserve(model.lastTema());
    // Themes are numbered from 1, so the loop includes lastTema itself.
    for (int i = 1; i <= model.lastTema(); ++i) {
        const TTema &t = model.Themes().at(i);
        rows.append({t.TemaLevel, t.TemaCode, t.TemaName, t.qCnt});
    }
    themes.setRows(rows);
}

int CompositionLoader::addThemes(TemaDocModel &model, int progCode, int progLevel, composition::Docs docs) const
{
    fb::Query q(m_tr, composition::compositionSql(docs));
    q.setParam(QStringLiteral("ProgCode"), progCode);
    q.setParam(QStringLiteral("ProgLevel"), progLevel);
    q.execute();
    // The rows come theme by theme: a theme not met before starts with its first document.
    int questions = 0;
    while (q.next()) {
        const int code = q.value(1).toInt();
        const int level = q.value(0).toInt();
        // 0 means the theme is not in the model yet. Note the argument order: temaOf takes the
        // code first, addTema the level.
        int tema = model.temaOf(code, level);
        if (tema == 0)
            tema = model.addTema(level, code, q.value(2).toString());
        const int count = q.value(6).toInt();
        model.addDoc(tema, q.value(3).toInt(), q.value(4).toInt(), q.value(5).toString(), count);
        // Documents with 5 and 3 questions in one theme and 4 in another return 12.
        questions += count;
    }
    q.close();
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
