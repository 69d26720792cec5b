/*
 * Makes an update package of the test task base and merges such a package into a receiving base.
 * prepareUpdateBTZ() reshapes the whole-copy job into a package job, while UpdateAccept::run()
 * connects the package, has checks() compare it, asks for a list file and calls merge(). The merge
 * is driven by the table descriptions of updates::specs(): pass 1 writes the package rows and
 * remembers their keys, writeList() records the differences, and pass 2 deletes what the package
 * lacks. The merge writes within one transaction, and the change list takes its file name only
 * after that transaction is committed.
 */
#include "dbadmin/UpdatePackage.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/DbAccount.h"
#include "common/SharedState.h"
#include "dbadmin/ChangeList.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/ViewMessage.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace jobs {

Job prepareUpdateBTZ()
{
    // Whatever is not overwritten below carries over from the whole copy, so a change in copyBTZ()
    // also changes the packages.
    Job j = copyBTZ();
    j.targetFirst = true;
    j.generators = {QStringLiteral("GN_QCARDSET"), QStringLiteral("GN_TASKCODE"), QStringLiteral("GN_TESTCODE")};
    // Sys goes last, its CurLevel one up; the whole copy's later step texts are not shown.
    QList<Table> tables;
    Table sys;
    // t is a copy, so it can be edited freely; j.tables is replaced as a whole after the loop.
    // Only Quest and Answer keep a step text, which leaves two visible steps, at 10 and 60.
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
    // sys keeps the other settings it had in the whole copy; only its columns are replaced. Param
    // and Script go over as they are, Content through the LevelUp conversion.
    sys.columns = {{QStringLiteral("Param"), ColumnType::AsIs},
                   {QStringLiteral("Content"), ColumnType::LevelUp},
                   {QStringLiteral("Script"), ColumnType::AsIs}};
    tables << sys;
    j.tables = tables;
    // A package without a readable level could never be accepted: refused before it is made.
    j.check = [](fb::Query &source) {
        source.setSql(QStringLiteral("Select Content from Sys where Param='CurLevel'"));
        source.execute();
        // The number itself is not used, only ok. A missing row, a null or a text such as "3a"
        // leaves it false, and the throw below refuses the job; blanks around the number do no
        // harm.
        bool ok = false;
        if (source.next() && !source.value(0).isNull())
            source.value(0).toString().trimmed().toInt(&ok);
        if (!ok)
            throw fb::ClientError(QStringLiteral("В исходной базе нет уровня доступа"));
    };
    j.successText = QStringLiteral("Подготовка обновления БД завершена. Сформирован файл\n");
    j.successCaption = QStringLiteral("Экспорт");
    j.failureText = QStringLiteral("Ошибка подготовки обновления БД");
    return j;
}

} // namespace jobs

namespace {

const QString Attention = QStringLiteral("Внимание");
const QString Impossible = QStringLiteral("\nОбновление невозможно.");

enum class Kind { Int, Float, Text };

// A column named in neither set counts as Int. A new text column in specs() must therefore be
// added here in the same letter case, or carried() would turn its words into 0.
Kind kindOf(const QString &column)
{
    static const QSet<QString> texts = {"TemaName", "DocName", "DocFile", "QuestText", "HelpFile",
                                        "PictFile", "PictComment", "AnsText", "ProgName"};
    static const QSet<QString> floats = {"AnsNumber", "Prec"};
    if (texts.contains(column))
        return Kind::Text;
    return floats.contains(column) ? Kind::Float : Kind::Int;
}

// A package value as the merge carries it: numbers and texts, an empty number as 0.
QVariant carried(const QVariant &v, Kind kind)
{
    // Rows of both sides pass through here, so their keys compare as plain qint64 values whatever
    // the column types. It also means that a null in the package is written as 0 or as an empty
    // text.
    switch (kind) {
    case Kind::Int: return v.isNull() ? QVariant(qint64(0)) : QVariant(v.toLongLong());
    case Kind::Float: return v.isNull() ? QVariant(0.0) : QVariant(v.toDouble());
    case Kind::Text: return v.isNull() ? QVariant(QStringLiteral("")) : QVariant(v.toString());
    }
    return v;
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Each column is compared with a parameter of its own name: TemaLevel and TemaCode give
// "TemaLevel= :TemaLevel AND TemaCode= :TemaCode". Callers set the parameters by column name.
QString where(const QStringList &cols)
{
    QStringList parts;
    for (const QString &c : cols)
        parts << c + QStringLiteral("= :") + c;
    return parts.join(QStringLiteral(" AND "));
}

const QString TemaStage = QStringLiteral("Перенос сведений о темах");
const QString DocStage = QStringLiteral("Перенос сведений о документах");
const QString LinkStage = QStringLiteral("Перенос сведений о темах и документах");
const QString QuestStage = QStringLiteral("Перенос сведений о вопросах");
const QString AnsStage = QStringLiteral("Перенос сведений об ответах");
const QString ProgStage = QStringLiteral("Перенос сведений о программах");

using Row = QVector<QVariant>;
using Key = QVector<qint64>;

// Takes the first count values, so a row has to begin with the key columns in key order. A Tema
// row of level 2, code 15 and a name gives {2, 15} for count 2.
Key keyOf(const Row &row, int count)
{
    Key k;
    for (int i = 0; i < count; ++i)
        k << row.at(i).toLongLong();
    return k;
}

} // namespace

namespace updates {

// The order of this list is a contract. Pass 1 goes down it and pass 2 up it, merge() pairs it
// with its start positions, and writeList() takes entries 0 to 3 by index. In each entry the
// inserted columns begin with the key columns in key order, as keyOf() needs. The scopes admit
// only rows below level L, so the merge's own statements neither rewrite nor delete rows at L or
// above.
QList<MergeTable> specs()
{
    const QStringList questCols = {"TemaCode", "TemaLevel", "DocCode", "DocLevel", "RazdCode", "GlavaCode",
                                   "ParaCode", "QuestCode", "QuestText", "HelpFile", "PictFile", "PictComment",
                                   "QuestType"};
    return {
        {"Tema", "TemaLevel < :L", "TemaLevel, TemaCode", {"TemaLevel", "TemaCode"}, {"TemaName"},
         {"TemaLevel", "TemaCode", "TemaName"}, TemaStage},
        {"Doc", "DocLevel < :L", "DocLevel, DocCode", {"DocLevel", "DocCode"}, {"DocName", "DocFile"},
         {"DocLevel", "DocCode", "DocName", "DocFile"}, DocStage},
        {"TemaDoc", "TemaLevel < :L AND DocLevel < :L", "TemaLevel, DocLevel, TemaCode, DocCode",
         {"TemaLevel", "TemaCode", "DocLevel", "DocCode"}, {}, {"TemaLevel", "TemaCode", "DocLevel", "DocCode"},
         LinkStage},
        {"Quest", "SysQuestLevel < :L", "SysQuestLevel, SysQuestCode", {"SysQuestLevel", "SysQuestCode"}, questCols,
         QStringList{"SysQuestLevel", "SysQuestCode"} + questCols, QuestStage},
        {"Answer", "SysQuestLevel < :L", "SysQuestLevel, SysQuestCode, AnsCode",
         {"SysQuestLevel", "SysQuestCode", "AnsCode"}, {"AnsText", "Correct", "AnsType", "AnsNumber", "Prec"},
         {"SysQuestLevel", "SysQuestCode", "AnsCode", "AnsText", "Correct", "AnsType", "AnsNumber", "Prec"}, AnsStage},
        {"Programm", "ProgLevel < :L", "ProgLevel, ProgCode", {"ProgLevel", "ProgCode"}, {"ProgName", "ProgNum"},
         {"ProgLevel", "ProgCode", "ProgName", "ProgNum"}, ProgStage},
        {"QuestProg", "ProgLevel < :L AND SysQuestLevel < :L", "ProgLevel, ProgCode, SysQuestLevel, SysQuestCode",
         {"ProgLevel", "ProgCode", "SysQuestLevel", "SysQuestCode"}, {},
         {"ProgLevel", "ProgCode", "SysQuestLevel", "SysQuestCode"}, ProgStage},
    };
}

QString selectSql(const MergeTable &t, const QStringList &cols)
{
    // A scope may use :L twice, as for TemaDoc; it is still one name, which rowsOf() sets once.
    return QStringLiteral("Select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from ") + t.table
           + QStringLiteral(" where ") + t.scope + QStringLiteral(" order by ") + t.order;
}

QString insertSql(const MergeTable &t)
{
    // The colon before %3 and the ones in the separator give each column its parameter: Tema ends
    // in "(TemaLevel, TemaCode, TemaName) values (:TemaLevel, :TemaCode, :TemaName)".
    return QStringLiteral("Insert into %1 (%2) values (:%3)")
        .arg(t.table, t.inserted.join(QStringLiteral(", ")), t.inserted.join(QStringLiteral(", :")));
}

QString rewriteSql(const MergeTable &t)
{
    // TemaDoc and QuestProg consist of key columns alone, so there is nothing to rewrite. The
    // empty text must not be prepared as a statement.
    if (t.rewritten.isEmpty())
        return QString();
    QStringList sets;
    for (const QString &c : t.rewritten)
        sets << c + QStringLiteral("= :") + c;
    return QStringLiteral("Update ") + t.table + QStringLiteral(" set ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" where ") + where(t.key);
}

QString deleteSql(const MergeTable &t)
{
    return QStringLiteral("Delete from ") + t.table + QStringLiteral(" where ") + where(t.key);
}

// The columns that say where a question belongs. The numbering rule of pass 1 keeps QuestCode from
// repeating within one such place.
const QStringList &questPlace()
{
    static const QStringList place = {"TemaLevel", "TemaCode", "DocLevel", "DocCode", "RazdCode", "GlavaCode", "ParaCode"};
    return place;
}

// Counts the other questions that hold this number in this place. The question's own row is left
// out by its key; otherwise a rewrite that keeps its number would clash with itself.
QString checkQKeySql()
{
    return QStringLiteral("Select count(*) as qCnt from Quest where ") + where(questPlace())
           + QStringLiteral(" AND QuestCode= :QuestCode AND NOT (SysQuestLevel= :SysQuestLevel"
                            " AND SysQuestCode= :SysQuestCode)");
}

QString nextQKeySql()
{
    // The maximum takes in rows that pass 2 will delete later, since they still occupy their
    // numbers while pass 1 writes.
    return QStringLiteral("Select max(QuestCode) as maxCode from Quest where ") + where(questPlace());
}

// PictBody is absent from specs(), whose rows are held in memory a whole table at a time. Pictures
// are fetched and written one question at a time instead.
const QString pictureSql = QStringLiteral(
    "Update Quest set PictBody= :PictBody where SysQuestLevel= :SysQuestLevel AND SysQuestCode= :SysQuestCode");
const QString packagePictureSql =
    QStringLiteral("Select PictBody from Quest where SysQuestLevel= :SysQuestLevel AND SysQuestCode= :SysQuestCode");
// Merge::question() reads this result by position, so the column order must change in both places
// together. The join with Doc yields no row for a question without its document.
const QString questionSql = QStringLiteral(
    "Select q.DOCCODE, q.DOCLEVEL, q.GLAVACODE, q.PARACODE, q.QUESTCODE, q.QUESTTEXT, q.RAZDCODE, "
    "q.SYSQUESTCODE, q.SYSQUESTLEVEL, q.TEMACODE, q.TEMALEVEL, q.QuestType, d.DocName "
    "from Quest q, Doc d where SysQuestCode= :SysQuestCode AND SysQuestLevel= :SysQuestLevel "
    "AND d.DocCode= q.DocCode AND d.DocLevel= q.DocLevel");
const QString questionProgramsSql =
    QStringLiteral("Select p.PROGLEVEL, p.PROGCODE, p.PROGNAME from Programm p, QuestProg qp "
                   "where qp.SYSQUESTCODE= :SysQuestCode AND qp.SYSQUESTLEVEL= :SysQuestLevel "
                   "AND p.PROGCODE= qp.PROGCODE AND p.PROGLEVEL= qp.PROGLEVEL");
const QString levelSql = QStringLiteral("Update SYS Set Content=:Content where Param='CurLevel'");

} // namespace updates

using Spec = updates::MergeTable;
using updates::specs;

// One accept's state: both sides, the change list entries, the progress.
struct UpdateAccept::Merge {
    // merge() fills this struct by position, so a member added or moved here needs the same change
    // in that initializer.
    UpdateAccept *self;
    int L;
    fb::Transaction *tr;  // IBTransaction1 of the receiving base
    fb::Transaction *imp; // trImp

    struct Named {
        QString code, level, name;
    };
    QList<Named> addedTemas, addedDocs;
    QList<ChangeList::Question> addedQuests;
    // Filled table by table in pass 1 and read by missing(). If a table were skipped in pass 1,
    // its set would be empty, all its rows in scope would count as missing, and pass 2 would
    // delete them.
    QHash<QString, QSet<Key>> packageKeys;
    // The change list's reads, prepared once: they run for every added and removed question.
    std::unique_ptr<fb::Query> questionQuery, programsQuery;

    void step(const QString &stage, int position, bool pump = true)
    {
        // The window is made again if it has gone in the meantime. Without the event processing
        // below it would not repaint during the merge, which works on the same thread.
        if (!fmViewMessage) {
            fmViewMessage = new TfmViewMessage(self->m_owner);
            fmViewMessage->show();
        }
        fmViewMessage->lbMess->setText(stage);
        fmViewMessage->pb->setValue(position);
        emit self->progressStep(stage, position);
        if (pump)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    static int at(int base, int span, qint64 n, qint64 N)
    {
        // Maps n of N onto base to base + span: question 50 of 200 with base 15 and span 25 gives
        // 6.25, rounded to 6, so 21. N must not be 0; the row loops do not run for an empty table
        // and so never pass it.
        return base + int(std::nearbyint(double(span) * double(n) / double(N)));
    }

    // Rows of a side within the table's scope and order: the key first, then the inserted columns.
    QList<Row> rowsOf(fb::Transaction *side, const Spec &s, const QStringList &cols)
    {
        fb::Query q(side, updates::selectSql(s, cols));
        q.setParam(QStringLiteral("L"), L);
        q.execute();
        // Rows are collected in full before the caller writes, so no select is still open on a
        // table that is being changed.
        QList<Row> rows;
        while (q.next()) {
            Row r;
            for (int i = 0; i < cols.size(); ++i)
                r << carried(q.value(i), kindOf(cols.at(i)));
            rows << r;
        }
        return rows;
    }

    ChangeList::Question question(const QVariant &level, const QVariant &code)
    {
        ChangeList::Question out;
        // Made at the first question, so a merge that adds and removes none prepares neither
        // query.
        if (!questionQuery) {
            questionQuery = std::make_unique<fb::Query>(tr, updates::questionSql);
            programsQuery = std::make_unique<fb::Query>(tr, updates::questionProgramsSql);
        }
        // The read goes through the receiving transaction. An added question therefore shows up as
        // pass 1 wrote it, with its new QuestCode if it was renumbered.
        fb::Query &q = *questionQuery;
        q.setParam(QStringLiteral("SysQuestCode"), code);
        q.setParam(QStringLiteral("SysQuestLevel"), level);
        q.execute();
        if (!q.next()) {
            // Closed on this way out as well, because the same prepared query is executed again
            // for the next question.
            q.close();
            return out; // no document row: every value empty
        }
        out.DocCode = text(q.value(0));
        out.DocLevel = text(q.value(1));
        out.GlavaCode = text(q.value(2));
        out.ParaCode = text(q.value(3));
        out.QuestCode = text(q.value(4));
        out.QuestText = text(q.value(5));
        out.RazdCode = text(q.value(6));
        out.SysQuestCode = text(q.value(7));
        out.SysQuestLevel = text(q.value(8));
        out.TemaCode = text(q.value(9));
        out.TemaLevel = text(q.value(10));
        out.QuestType = text(q.value(11));
        out.DocName = text(q.value(12));
        q.close();
        fb::Query &p = *programsQuery;
        p.setParam(QStringLiteral("SysQuestCode"), code);
        p.setParam(QStringLiteral("SysQuestLevel"), level);
        p.execute();
        // The select gives level, code, name, while Program takes the code first; hence the
        // swapped indexes.
        while (p.next())
            out.programs << ChangeList::Question::Program{text(p.value(1)), text(p.value(0)), text(p.value(2))};
        p.close();
        return out;
    }

    // Pass 1: package rows rewritten or inserted, with the numbering rule and pictures for questions.
    void insertAndRewrite(const Spec &s, int stageStart)
    {
        step(s.stage, stageStart);
        const QList<Row> rows = rowsOf(imp, s, s.inserted);
        const int keyCount = int(s.key.size());
        QSet<Key> &pkg = packageKeys[s.table];
        for (const Row &r : rows)
            pkg.insert(keyOf(r, keyCount));
        // Collected before the first write: these keys decide between insert and rewrite without a
        // select for each row.
        QSet<Key> present;
        for (const Row &r : rowsOf(tr, s, s.key))
            present.insert(keyOf(r, keyCount));

        fb::Query insert(tr, updates::insertSql(s));
        // Stays empty for tables of key columns only; a row that is already present is then left
        // as it is.
        std::optional<fb::Query> rewrite;
        if (!s.rewritten.isEmpty())
            rewrite.emplace(tr, updates::rewriteSql(s));
        const bool quest = s.table == QLatin1String("Quest");
        const QStringList &place = updates::questPlace();
        fb::Query checkQKey(tr, updates::checkQKeySql());
        fb::Query nextQKey(tr, updates::nextQKeySql());
        fb::Query picture(tr, updates::pictureSql);
        fb::Query packagePicture(imp, updates::packagePictureSql);

        const qint64 N = rows.size();
        qint64 n = 0;
        // r is a copy on purpose: a new QuestCode is put into it and so reaches both the insert
        // and the rewrite.
        for (Row r : rows) {
            ++n;
            // Works only for columns listed in s.inserted, since indexOf() gives -1 for others. It
            // returns a reference, which lets the numbering rule assign through it.
            auto value = [&](const QString &col) -> QVariant & { return r[int(s.inserted.indexOf(col))]; };
            if (quest) {
                for (fb::Query *q : {&checkQKey, &nextQKey})
                    for (const QString &c : place)
                        q->setParam(c, value(c));
                checkQKey.setParam(QStringLiteral("QuestCode"), value(QStringLiteral("QuestCode")));
                checkQKey.setParam(QStringLiteral("SysQuestLevel"), value(QStringLiteral("SysQuestLevel")));
                checkQKey.setParam(QStringLiteral("SysQuestCode"), value(QStringLiteral("SysQuestCode")));
                checkQKey.execute();
                const bool taken = checkQKey.next() && checkQKey.value(0).toLongLong() > 0;
                checkQKey.close();
                // Suppose the question comes with number 3, another question in its place has 3,
                // and the highest number there is 7: it is written as 8. The check sees rows
                // already written in this pass, so a second newcomer clashing there would get 9.
                if (taken) {
                    nextQKey.execute();
                    const qint64 maxCode = nextQKey.next() ? nextQKey.value(0).toLongLong() : 0;
                    nextQKey.close();
                    value(QStringLiteral("QuestCode")) = maxCode + 1;
                }
            }
            // Renumbering cannot change the key: a question is identified by SysQuestLevel and
            // SysQuestCode, not by QuestCode.
            const Key key = keyOf(r, keyCount);
            const bool inserted = !present.contains(key);
            if (inserted) {
                for (int i = 0; i < s.inserted.size(); ++i)
                    insert.setParam(s.inserted.at(i), r.at(i));
                insert.execute();
            } else if (rewrite) {
                // The key columns fill the where part, so they are set along with the rewritten
                // ones.
                for (const QString &c : s.rewritten + s.key)
                    rewrite->setParam(c, value(c));
                rewrite->execute();
            }
            if (quest) {
                // Stays null when the package names no picture file or has no such row. The update
                // below runs for inserted and rewritten questions alike, so a null clears a
                // picture the receiving row had before.
                QVariant body;
                if (!value(QStringLiteral("PictFile")).toString().isEmpty()) {
                    packagePicture.setParam(QStringLiteral("SysQuestLevel"), r.at(0));
                    packagePicture.setParam(QStringLiteral("SysQuestCode"), r.at(1));
                    packagePicture.execute();
                    if (packagePicture.next())
                        body = packagePicture.value(0);
                    packagePicture.close();
                }
                picture.setParam(QStringLiteral("PictBody"), body);
                picture.setParam(QStringLiteral("SysQuestLevel"), r.at(0));
                picture.setParam(QStringLiteral("SysQuestCode"), r.at(1));
                picture.execute();
            }
            // Only inserted rows count as additions; rewritten ones do not enter the change list.
            // Tema and Doc rows both hold level, code and name at 0, 1 and 2, and Named takes the
            // code first.
            if (inserted) {
                if (s.table == QLatin1String("Tema"))
                    addedTemas << Named{text(r.at(1)), text(r.at(0)), text(r.at(2))};
                else if (s.table == QLatin1String("Doc"))
                    addedDocs << Named{text(r.at(1)), text(r.at(0)), text(r.at(2))};
                else if (quest)
                    addedQuests << question(r.at(0), r.at(1));
            }
            // Doc moves the bar from 1 to 6, Quest from 15 to 40 and Answer from 60 to 80. The
            // other tables show just their start position.
            if (s.table == QLatin1String("Doc"))
                step(s.stage, at(1, 5, n, N), false);
            else if (quest)
                step(s.stage, at(15, 25, n, N));
            else if (s.table == QLatin1String("Answer"))
                step(s.stage, at(60, 20, n, N));
        }
    }

    // Receiving rows in scope whose key the package lacks, in the table's order.
    QList<Row> missing(const Spec &s, const QStringList &cols)
    {
        // cols must begin with the key columns. Rows that pass 1 inserted are read here too, but
        // their keys are in the package set, so they drop out.
        QList<Row> out;
        const QSet<Key> &pkg = packageKeys[s.table];
        for (const Row &r : rowsOf(tr, s, cols))
            if (!pkg.contains(keyOf(r, int(s.key.size()))))
                out << r;
        return out;
    }

    // There is no level limit here, so unlike missing() this also finds questions at level L and
    // above. names and values run in parallel, and each key returned is the level followed by the
    // code.
    QList<Key> questionsWhere(const QString &condition, const QList<QVariant> &values, const QStringList &names)
    {
        fb::Query q(tr, QStringLiteral("Select SysQuestLevel, SysQuestCode from Quest  where ") + condition
                            + QStringLiteral(" ORDER BY SysQuestLevel, SysQuestCode"));
        for (int i = 0; i < names.size(); ++i)
            q.setParam(names.at(i), values.at(i));
        q.execute();
        QList<Key> out;
        while (q.next())
            out << Key{q.value(0).toLongLong(), q.value(1).toLongLong()};
        return out;
    }

    // The change list from pass 1's additions and, read before the first delete, what pass 2
    // removes, each removed question once.
    void writeList(ChangeList &list, const QList<Spec> &all)
    {
        // One question can turn up under a removed topic, a removed document and a removed link;
        // it is written at the first of them and skipped later.
        QSet<Key> listed;
        auto blocksOf = [&](const QList<Key> &quests) {
            for (const Key &k : quests) {
                if (listed.contains(k))
                    continue;
                listed.insert(k);
                list.removedQuest(question(k.at(0), k.at(1)));
            }
        };
        for (const Named &t : addedTemas)
            list.addedTema(t.code, t.level, t.name);
        const QStringList temaNames = {"TemaLevel", "TemaCode"};
        // Pass 1 has already moved the rewritten questions. One that the package puts under
        // another topic is therefore no longer found under the removed one.
        for (const Row &r : missing(all.at(0), all.at(0).inserted)) {
            list.removedTema(text(r.at(1)), text(r.at(0)), text(r.at(2)));
            blocksOf(questionsWhere(QStringLiteral("TemaLevel= :TemaLevel AND TemaCode= :TemaCode"), {r.at(0), r.at(1)},
                                    temaNames));
        }
        for (const Named &d : addedDocs)
            list.addedDoc(d.code, d.level, d.name);
        const QStringList docNames = {"DocLevel", "DocCode"};
        for (const Row &r : missing(all.at(1), all.at(1).inserted)) {
            list.removedDoc(text(r.at(1)), text(r.at(0)), text(r.at(2)));
            blocksOf(questionsWhere(QStringLiteral("DocLevel= :DocLevel AND DocCode= :DocCode"), {r.at(0), r.at(1)},
                                    docNames));
        }
        for (const ChangeList::Question &q : addedQuests)
            list.addedQuest(q);
        // Removed on their own, or with a removed link (of any level).
        QList<Key> others;
        for (const Row &r : missing(all.at(3), all.at(3).key))
            others << keyOf(r, 2);
        const QStringList linkNames = {"TemaLevel", "TemaCode", "DocLevel", "DocCode"};
        for (const Row &r : missing(all.at(2), all.at(2).key))
            others << questionsWhere(where(linkNames), {r.at(0), r.at(1), r.at(2), r.at(3)}, linkNames);
        // Both sources can name the same question. Sorting brings equal keys together for unique()
        // and also sets the order in the list, by level and then code: {1, 9} comes before {2, 3}.
        std::sort(others.begin(), others.end());
        others.erase(std::unique(others.begin(), others.end()), others.end());
        blocksOf(others);
    }

    // Pass 2: receiving rows the package lacks are deleted, the dependent tables first.
    void remove(const Spec &s, int position)
    {
        step(s.stage, position);
        fb::Query del(tr, updates::deleteSql(s));
        // Only the key columns are asked for, so each row holds exactly the values the delete
        // needs, in the same order.
        for (const Row &r : missing(s, s.key)) {
            for (int i = 0; i < s.key.size(); ++i)
                del.setParam(s.key.at(i), r.at(i));
            del.execute();
        }
    }
};

UpdateAccept::UpdateAccept(ConnectionHost *host, DatabaseJob *job, QWidget *owner)
    : QObject(owner), m_host(host), m_job(job), m_owner(owner)
{
    Imp_DB = new fb::Database(this);
    Imp_DB->setObjectName(QStringLiteral("Imp_DB"));
    trImp = new fb::Transaction(Imp_DB, this);
    trImp->setObjectName(QStringLiteral("trImp"));
    // The merge only reads the package, so there is nothing to commit when this transaction ends.
    trImp->setEndAction(fb::Transaction::EndAction::Rollback);
    Imp_DB->setDefaultTransaction(trImp);

    dlgOpen = new QFileDialog(owner);
    dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is answered by the command itself.
    dlgOpen->setFileMode(QFileDialog::AnyFile);
    dlgOpen->setOption(QFileDialog::DontUseNativeDialog);
    dlgOpen->setDefaultSuffix(QStringLiteral("fdb"));
    dlgOpen->setNameFilter(QStringLiteral("Файлы БД (*.fdb *.FDB)"));
}

UpdateAccept::~UpdateAccept()
{
    // An exception leaving a destructor would end the program, so a failed disconnect is
    // swallowed. Imp_DB still exists at this point, as Qt deletes child objects later, in the
    // QObject destructor.
    try {
        Imp_DB->disconnect();
    } catch (...) {
    }
}

// Compares the package with the receiving base and changes neither. A refusal shows its own box
// and returns false, while an unreadable level throws and is reported by run(). packageLevel
// receives the text as stored, which merge() later writes to Sys.
bool UpdateAccept::checks(int level, QString *packageLevel)
{
    fb::Transaction *tr = m_host->databaseOf(DbKind::BTZ)->defaultTransaction();
    // A missing row gives an empty text and sets found to false; found is looked at only for
    // CurLevel.
    auto content = [](fb::Transaction *t, const QString &param, bool *found) {
        fb::Query q(t, QStringLiteral("Select Content from Sys where Param='") + param + QLatin1Char('\''));
        q.execute();
        *found = q.next();
        return *found ? text(q.value(0)) : QString();
    };
    bool found = false;
    const QString packageVersion = content(trImp, QStringLiteral("VersionDB"), &found);
    const QString ownVersion = content(tr, QStringLiteral("VersionDB"), &found);
    if (packageVersion != ownVersion) {
        app::messageBox(QStringLiteral("Версия обновления (") + packageVersion
                            + QStringLiteral(") не соотвествует версии текущей базы данных (") + ownVersion
                            + QStringLiteral(").") + Impossible,
                        Attention, QMessageBox::Critical, QMessageBox::Ok, m_owner);
        Imp_DB->disconnect();
        return false;
    }
    *packageLevel = content(trImp, QStringLiteral("CurLevel"), &found);
    bool ok = false;
    const int n = packageLevel->trimmed().toInt(&ok);
    if (!found || !ok)
        throw fb::ClientError(QStringLiteral("В обновлении нет уровня доступа"));
    // The levels must be equal. With 3 on both sides, package rows up to level 2 are merged, while
    // the receiving base's own rows of level 3 stay out of scope.
    if (n != level) {
        app::messageBox(QStringLiteral("Уровень доступа, устанавливаемый обновлением (") + QString::number(n)
                            + QStringLiteral("), не соотвествует текущему уровню доступа к базе данных (")
                            + QString::number(level) + QStringLiteral(").") + Impossible,
                        Attention, QMessageBox::Critical, QMessageBox::Ok, m_owner);
        return false;
    }
    const struct {
        const char *table, *column, *what;
    } formats[] = {{"Tema", "TemaLevel", "темы"},
                   {"Doc", "DocLevel", "документы"},
                   {"Quest", "SysQuestLevel", "ТЗ"},
                   {"Programm", "ProgLevel", "программы"}};
    // The package may hold nothing at level L or above in these four tables. "first 1 1" asks for
    // at most one constant row, which is enough to know that such a row exists. The names come
    // from the fixed array above; the level is passed as a parameter.
    for (const auto &f : formats) {
        fb::Query q(trImp, QStringLiteral("Select first 1 1 from %1 where %2 >= :L").arg(QLatin1String(f.table),
                                                                                          QLatin1String(f.column)));
        q.setParam(QStringLiteral("L"), level);
        q.execute();
        if (q.next()) {
            app::messageBox(QStringLiteral("Неправильный формат обновления. \nОбновление содержит ")
                                + QString::fromUtf8(f.what) + QStringLiteral(" текущего уровня (")
                                + QString::number(level) + QStringLiteral(").") + Impossible,
                            Attention, QMessageBox::Critical, QMessageBox::Ok, m_owner);
            return false;
        }
    }
    return true;
}

// Does the writing but does not commit: the caller first saves the returned list and then commits
// tr. The end action set here stays on tr until run() puts the old one back.
QByteArray UpdateAccept::merge(fb::Transaction *tr, int L, const QString &packageLevel)
{
    Merge m{this, L, tr, trImp, {}, {}, {}, {}, {}, {}};
    if (!fmViewMessage)
        fmViewMessage = new TfmViewMessage(m_owner);
    fmViewMessage->pb->setRange(0, 100);
    m.step(TemaStage, 0);
    // A connection that ends before the commit must not keep half a merge.
    tr->setEndAction(fb::Transaction::EndAction::Rollback);
    tr->ensureStarted();
    ChangeList list(QDateTime::currentDateTime());

    const QList<Spec> all = specs();
    // One start position for each entry of specs(), in the same order. A table added there needs
    // its number here, or the loop would read past the array.
    const int starts[] = {0, 1, 10, 15, 60, 95, 95};
    for (int i = 0; i < all.size(); ++i)
        m.insertAndRewrite(all.at(i), starts[i]);
    // Has to wait until pass 1 is through with all tables, because missing() compares against the
    // keys gathered there.
    m.writeList(list, all);
    // Backwards, so QuestProg is cleared first and Tema last. For seven tables k runs from 0 to 6
    // and the bar from 95 to 100; k = 3 gives 2.5, which nearbyint() rounds to the even 2 in the
    // default mode, so 97.
    for (int i = int(all.size()) - 1, k = 0; i >= 0; --i, ++k)
        m.remove(all.at(i), Merge::at(95, 5, k, qint64(all.size()) - 1));

    // Written in the same transaction as the rows, so the level and the contents take effect
    // together or not at all.
    fb::Query level(tr, updates::levelSql);
    level.setParam(QStringLiteral("Content"), packageLevel);
    level.execute();
    return list.bytes();
}

// Returns true once the base is committed, even if the list file then fails to take its name. A
// cancelled dialog, a refused package or an error gives false.
bool UpdateAccept::run()
{
    if (m_job->isRunning())
        return false;
    if (app::messageBox(QStringLiteral("При приеме обновления содержимое текущей (обновляемой) базы изменяется "
                                       "безвозвратно и не подлежит восстановлению.\nПеред обновлением необходимо "
                                       "сделать резервную копию БД.\nПродолжить обновление?"),
                        QStringLiteral("Внимание!"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, m_owner)
        != app::mrYes)
        return false;
    fb::Database *btz = m_host->databaseOf(DbKind::BTZ);
    // A connection that counts as open is still pinged, since the server may have dropped it;
    // ConnectDB() is called only when that fails.
    if (!btz || (!(btz->isConnected() && btz->ping()) && !m_host->ConnectDB(DbKind::BTZ)))
        return false;
    m_job->dstOldDB->setTransaction(btz->defaultTransaction());

    dlgOpen->setNameFilter(QStringLiteral("Файлы БД (*.fdb *.FDB)"));
    if (dlgOpen->exec() != QDialog::Accepted || dlgOpen->selectedFiles().isEmpty())
        return false;
    const QString package = dlgOpen->selectedFiles().constFirst();
    if (!QFileInfo::exists(package)) {
        app::messageBox(QStringLiteral("Выбран несуществующий файл"), Attention, QMessageBox::Information,
                        QMessageBox::Ok, m_owner);
        return false;
    }

    const int L = CurLevel;
    fb::Transaction *tr = btz->defaultTransaction();
    // Kept outside the try block together with tr and listFile, because the handler needs them to
    // roll back, restore the end action and drop the file.
    const fb::Transaction::EndAction endAction = tr->endAction();
    std::unique_ptr<QSaveFile> listFile;
    QString listPath;
    try {
        // 4 to 8: nothing of the base changes before the merge.
        Imp_DB->disconnect();
        const DbAccount account = DbAccount::load();
        Imp_DB->setConnectionString(package);
        Imp_DB->setUser(account.userName());
        Imp_DB->setPassword(account.password());
        Imp_DB->setCharset(QStringLiteral("WIN1251"));
        Imp_DB->connect();
        QString packageLevel;
        // The user has already seen the reason. A package left connected here is closed by the
        // disconnect that opens the next attempt.
        if (!checks(L, &packageLevel))
            return false;

        QFileDialog *dlgSave = m_job->dlgSave;
        // dlgSave belongs to the job and is shared with it. Filter, suffix and title are put back
        // below whether or not a file was chosen, so the next job finds the dialog as it was.
        const QStringList filters = dlgSave->nameFilters();
        const QString suffix = dlgSave->defaultSuffix();
        const QString title = dlgSave->windowTitle();
        dlgSave->setNameFilter(QStringLiteral("Текстовые файлы (*.txt)"));
        dlgSave->setDefaultSuffix(QStringLiteral("txt"));
        dlgSave->setWindowTitle(QStringLiteral("Выберите файл для сохранения списка изменений в БТЗ"));
        const bool chosen = dlgSave->exec() == QDialog::Accepted && !dlgSave->selectedFiles().isEmpty();
        if (chosen)
            listPath = dlgSave->selectedFiles().constFirst();
        dlgSave->setNameFilters(filters);
        dlgSave->setDefaultSuffix(suffix);
        dlgSave->setWindowTitle(title);
        if (!chosen)
            return false;

        m_job->runExclusive([&] {
            // The list goes beside its name and takes it only after the commit.
            listFile = std::make_unique<QSaveFile>(listPath);
            if (!listFile->open(QIODevice::WriteOnly))
                throw fb::ClientError(QStringLiteral("Не удалось создать файл ") + listPath);
            const QByteArray bytes = merge(tr, L, packageLevel);
            // flush() pushes the bytes out now, so a failed write shows up while the base can
            // still be rolled back.
            if (listFile->write(bytes) != bytes.size() || !listFile->flush())
                throw fb::ClientError(QStringLiteral("Не удалось записать файл ") + listPath);
            tr->commit();
            // Set after the commit, so a failed merge does not touch the level held in memory.
            CurLevel = packageLevel.trimmed().toInt();
        });
    } catch (...) {
        // The progress window is taken down before the error box appears.
        if (fmViewMessage) {
            fmViewMessage->hide();
            delete fmViewMessage;
        }
        // On a broken connection the rollback can fail too. That second error is swallowed, so the
        // first is the one shown and the steps below still run.
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (...) {
        }
        tr->setEndAction(endAction);
        // QSaveFile then discards its temporary file, and a file that already had this name keeps
        // its old contents.
        if (listFile)
            listFile->cancelWriting();
        listFile.reset();
        app::messageBox(QStringLiteral("Ошибка при попытке обновления БД."), QStringLiteral("Ошибка"),
                        QMessageBox::Critical, QMessageBox::Ok, m_owner);
        // Called inside the handler, where the caught exception is still the current one.
        app::showCurrentException();
        return false;
    }
    tr->setEndAction(endAction);
    if (fmViewMessage) {
        fmViewMessage->hide();
        delete fmViewMessage;
    }
    // commit() gives the temporary file its final name. The base is already committed, so a
    // failure is reported but does not undo the update.
    if (!listFile->commit())
        app::messageBox(QStringLiteral("Не удалось записать список изменений в файл ") + listPath,
                        QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, m_owner);
    app::messageBox(QStringLiteral("Обновление БД выполнено успешно."), Attention, QMessageBox::Information,
                    QMessageBox::Ok, m_owner);
    // Trouble in closing the package must not turn a finished update into an error.
    try {
        Imp_DB->disconnect();
    } catch (...) {
    }
    dlgOpen->setNameFilter(QStringLiteral("Файлы БД (*.fdb *.FDB)"));
    return true;
}
