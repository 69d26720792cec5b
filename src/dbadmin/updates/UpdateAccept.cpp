#include "dbadmin/updates/UpdateAccept.h"

#include "app/Application.h"
#include "app/FileRead.h"
#include "app/FileReplace.h"
#include "app/MessageBox.h"
#include "common/account/DbAccount.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/JobTables.h"
#include "dbadmin/ViewMessage.h"
#include "dbadmin/updates/ChangeList.h"
#include "dbadmin/updates/ListRecord.h"
#include "dbadmin/updates/QuestNumbers.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString Impossible = QStringLiteral("\nОбновление невозможно.");
// A package is a database file: the bound only keeps out what no base of ours can be.
constexpr qint64 PackageBound = qint64(64) << 30;

std::function<void()> &beforeCommitHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &afterCommitHook()
{
    static std::function<void()> hook;
    return hook;
}

enum class Kind { Int, Float, Text };

Kind kindOf(const QString &column)
{
    static const QSet<QString> texts = {"TemaName", "DocName",     "DocFile", "QuestText", "HelpFile",
                                        "PictFile", "PictComment", "AnsText", "ProgName"};
    static const QSet<QString> floats = {"AnsNumber", "Prec"};
    if (texts.contains(column))
        return Kind::Text;
    return floats.contains(column) ? Kind::Float : Kind::Int;
}

// A package value as the merge carries it: numbers and texts, an empty number as 0.
QVariant carried(const QVariant &v, Kind kind)
{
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

Key keyOf(const Row &row, int count)
{
    Key k;
    for (int i = 0; i < count; ++i)
        k << row.at(i).toLongLong();
    return k;
}

} // namespace

namespace updates {

QList<MergeTable> specs()
{
    const QStringList questCols = {"TemaCode",  "TemaLevel",   "DocCode",   "DocLevel",  "RazdCode",
                                   "GlavaCode", "ParaCode",    "QuestCode", "QuestText", "HelpFile",
                                   "PictFile",  "PictComment", "QuestType"};
    return {
        {"Tema",
         "TemaLevel < :L",
         "TemaLevel, TemaCode",
         {"TemaLevel", "TemaCode"},
         {"TemaName"},
         {"TemaLevel", "TemaCode", "TemaName"},
         TemaStage},
        {"Doc",
         "DocLevel < :L",
         "DocLevel, DocCode",
         {"DocLevel", "DocCode"},
         {"DocName", "DocFile"},
         {"DocLevel", "DocCode", "DocName", "DocFile"},
         DocStage},
        {"TemaDoc",
         "TemaLevel < :L AND DocLevel < :L",
         "TemaLevel, DocLevel, TemaCode, DocCode",
         {"TemaLevel", "TemaCode", "DocLevel", "DocCode"},
         {},
         {"TemaLevel", "TemaCode", "DocLevel", "DocCode"},
         LinkStage},
        {"Quest",
         "SysQuestLevel < :L",
         "SysQuestLevel, SysQuestCode",
         {"SysQuestLevel", "SysQuestCode"},
         questCols,
         QStringList{"SysQuestLevel", "SysQuestCode"} + questCols,
         QuestStage},
        {"Answer",
         "SysQuestLevel < :L",
         "SysQuestLevel, SysQuestCode, AnsCode",
         {"SysQuestLevel", "SysQuestCode", "AnsCode"},
         {"AnsText", "Correct", "AnsType", "AnsNumber", "Prec"},
         {"SysQuestLevel", "SysQuestCode", "AnsCode", "AnsText", "Correct", "AnsType", "AnsNumber", "Prec"},
         AnsStage},
        {"Programm",
         "ProgLevel < :L",
         "ProgLevel, ProgCode",
         {"ProgLevel", "ProgCode"},
         {"ProgName", "ProgNum"},
         {"ProgLevel", "ProgCode", "ProgName", "ProgNum"},
         ProgStage},
        {"QuestProg",
         "ProgLevel < :L AND SysQuestLevel < :L",
         "ProgLevel, ProgCode, SysQuestLevel, SysQuestCode",
         {"ProgLevel", "ProgCode", "SysQuestLevel", "SysQuestCode"},
         {},
         {"ProgLevel", "ProgCode", "SysQuestLevel", "SysQuestCode"},
         ProgStage},
    };
}

QString selectSql(const MergeTable &t, const QStringList &cols)
{
    return QStringLiteral("Select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from ") + t.table
           + QStringLiteral(" where ") + t.scope + QStringLiteral(" order by ") + t.order;
}

QString insertSql(const MergeTable &t)
{
    return QStringLiteral("Insert into %1 (%2) values (:%3)")
        .arg(t.table, t.inserted.join(QStringLiteral(", ")), t.inserted.join(QStringLiteral(", :")));
}

QString rewriteSql(const MergeTable &t)
{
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

const QStringList &questPlace()
{
    static const QStringList place = {"TemaLevel", "TemaCode",  "DocLevel", "DocCode",
                                      "RazdCode",  "GlavaCode", "ParaCode"};
    return place;
}

QString questNumbersSql()
{
    return QStringLiteral("Select SysQuestLevel, SysQuestCode, ") + questPlace().join(QStringLiteral(", "))
           + QStringLiteral(", QuestCode from Quest");
}

const QString pictureSql = QStringLiteral(
    "Update Quest set PictBody= :PictBody where SysQuestLevel= :SysQuestLevel AND SysQuestCode= :SysQuestCode");
const QString packagePictureSql =
    QStringLiteral("Select PictBody from Quest where SysQuestLevel= :SysQuestLevel AND SysQuestCode= :SysQuestCode");
const QString questionSql =
    QStringLiteral("Select q.DOCCODE, q.DOCLEVEL, q.GLAVACODE, q.PARACODE, q.QUESTCODE, q.QUESTTEXT, q.RAZDCODE, "
                   "q.SYSQUESTCODE, q.SYSQUESTLEVEL, q.TEMACODE, q.TEMALEVEL, q.QuestType, d.DocName "
                   "from Quest q, Doc d where SysQuestCode= :SysQuestCode AND SysQuestLevel= :SysQuestLevel "
                   "AND d.DocCode= q.DocCode AND d.DocLevel= q.DocLevel");
// From the question's links to their programs, in that order (an outer join keeps it): left to
// itself the engine walks every program and looks for a link of each, for every question listed.
const QString questionProgramsSql =
    QStringLiteral("Select p.PROGLEVEL, p.PROGCODE, p.PROGNAME from QuestProg qp "
                   "left join Programm p on p.PROGCODE= qp.PROGCODE AND p.PROGLEVEL= qp.PROGLEVEL "
                   "where qp.SYSQUESTCODE= :SysQuestCode AND qp.SYSQUESTLEVEL= :SysQuestLevel "
                   "AND p.PROGCODE is not null");
const QString levelSql = QStringLiteral("Update SYS Set Content=:Content where Param='CurLevel'");

} // namespace updates

using Spec = updates::MergeTable;
using updates::specs;

// One accept's state: both sides, the change list, the progress.
struct UpdateAccept::Merge {
    UpdateAccept *self;
    int L;
    fb::Transaction *tr;  // IBTransaction1 of the receiving base
    fb::Transaction *imp; // trImp
    ChangeList &list;

    QHash<QString, QSet<Key>> packageKeys;
    // Questions already written to the list as removed: each is written once.
    QSet<Key> listed;
    // Removed themes, documents and links, their entries written at their stages. Their rows go
    // only after the question pass: the schema's cascades would otherwise take with them the
    // questions the package moves elsewhere, and the receiving base's own links to those.
    QList<std::pair<Spec, QList<Row>>> deferred;
    // The change list's reads, prepared once: they run for every added and removed question.
    std::unique_ptr<fb::Query> questionQuery, programsQuery;
    QElapsedTimer sincePump;

    // A stage start: the window there (made again when it is gone) and painted.
    void stage(const QString &text, int position)
    {
        if (!fmViewMessage)
            fmViewMessage = new TfmViewMessage(self->m_owner);
        if (!fmViewMessage->isVisible())
            fmViewMessage->show();
        show(text, position);
        pumpEvents();
    }

    // A row's step: the window gets its text and position at once, the event loop a turn only
    // every jobs::repaintMs, since a turn costs far more than writing a row.
    void step(const QString &text, int position, bool pump = true)
    {
        show(text, position);
        if (pump && sincePump.elapsed() >= jobs::repaintMs)
            pumpEvents();
    }

    void show(const QString &text, int position)
    {
        if (fmViewMessage) {
            fmViewMessage->showStep(text, position);
        }
        emit self->progressStep(text, position);
    }

    void pumpEvents()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        sincePump.start();
    }

    static int at(int base, int span, qint64 n, qint64 N)
    {
        return base + int(std::nearbyint(double(span) * double(n) / double(N)));
    }

    // Rows of a side within the table's scope and order: the key first, then the inserted columns.
    QList<Row> rowsOf(fb::Transaction *side, const Spec &s, const QStringList &cols)
    {
        fb::Query q(side, updates::selectSql(s, cols));
        q.setParam(QStringLiteral("L"), L);
        q.execute();
        QList<Row> rows;
        while (q.next()) {
            Row r;
            for (int i = 0; i < cols.size(); ++i)
                r << carried(q.value(i), kindOf(cols.at(i)));
            rows << r;
        }
        return rows;
    }

    // The receiving base's question numbers by place, of any level; a question with an empty
    // place or number is one no count of the base would find.
    updates::QuestNumbers questNumbers()
    {
        updates::QuestNumbers numbers;
        fb::Query q(tr, updates::questNumbersSql());
        q.execute();
        const int n = int(updates::questPlace().size());
        while (q.next()) {
            bool empty = false;
            Key place;
            for (int i = 2; i < 2 + n + 1; ++i) {
                empty = empty || q.value(i).isNull();
                place << q.value(i).toLongLong();
            }
            if (empty)
                continue;
            const qint64 code = place.takeLast();
            numbers.write({q.value(0).toLongLong(), q.value(1).toLongLong()}, place, code);
        }
        return numbers;
    }

    // The package's keys of a table; read here when its pass 1 has not run yet.
    const QSet<Key> &packageKeysOf(const Spec &s)
    {
        auto it = packageKeys.find(s.table);
        if (it == packageKeys.end()) {
            QSet<Key> keys;
            for (const Row &r : rowsOf(imp, s, s.key))
                keys.insert(keyOf(r, int(s.key.size())));
            it = packageKeys.insert(s.table, keys);
        }
        return *it;
    }

    ChangeList::Question question(const QVariant &level, const QVariant &code)
    {
        ChangeList::Question out;
        if (!questionQuery) {
            questionQuery = std::make_unique<fb::Query>(tr, updates::questionSql);
            programsQuery = std::make_unique<fb::Query>(tr, updates::questionProgramsSql);
        }
        fb::Query &q = *questionQuery;
        q.setParam(QStringLiteral("SysQuestCode"), code);
        q.setParam(QStringLiteral("SysQuestLevel"), level);
        q.execute();
        if (!q.next()) {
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
        while (p.next())
            out.programs << ChangeList::Question::Program{text(p.value(1)), text(p.value(0)), text(p.value(2))};
        p.close();
        return out;
    }

    // Pass 1: package rows rewritten or inserted, with the numbering rule and pictures for
    // questions; added themes, documents and questions go to the list as they are written. Rows
    // set the position base + [span × n / N] when span is not 0.
    void insertAndRewrite(const Spec &s, int base, int span, bool pump)
    {
        const QList<Row> rows = rowsOf(imp, s, s.inserted);
        const int keyCount = int(s.key.size());
        QSet<Key> &pkg = packageKeys[s.table];
        for (const Row &r : rows)
            pkg.insert(keyOf(r, keyCount));
        QSet<Key> present;
        for (const Row &r : rowsOf(tr, s, s.key))
            present.insert(keyOf(r, keyCount));

        fb::Query insert(tr, updates::insertSql(s));
        std::optional<fb::Query> rewrite;
        if (!s.rewritten.isEmpty())
            rewrite.emplace(tr, updates::rewriteSql(s));
        const bool quest = s.table == QLatin1String("Quest");
        const QStringList &place = updates::questPlace();
        updates::QuestNumbers numbers;
        if (quest)
            numbers = questNumbers();
        fb::Query picture(tr, updates::pictureSql);
        fb::Query packagePicture(imp, updates::packagePictureSql);

        // The rows are read where they lie: a copy of each would touch every value of the whole
        // table once more, which costs more per row the larger the table.
        const auto column = [&](const QString &col) { return int(s.inserted.indexOf(col)); };
        QVector<int> placeAt;
        for (const QString &c : place)
            placeAt << column(c);
        const int codeAt = column(QStringLiteral("QuestCode"));
        const int pictAt = column(QStringLiteral("PictFile"));
        const QStringList rewritten = s.rewritten + s.key;
        QVector<int> rewrittenAt;
        for (const QString &c : rewritten)
            rewrittenAt << column(c);

        const qint64 N = rows.size();
        qint64 n = 0;
        for (const Row &r : rows) {
            ++n;
            const Key key = keyOf(r, keyCount);
            // The question's number as it is written: the package's, or the next free one of its place.
            QVariant code;
            if (quest) {
                Key at;
                for (int i : std::as_const(placeAt))
                    at << r.at(i).toLongLong();
                code = r.at(codeAt);
                if (numbers.takenByOther(key, at, code.toLongLong()))
                    code = numbers.highest(at) + 1;
                numbers.write(key, at, code.toLongLong());
            }
            const auto valueAt = [&](int i) -> const QVariant & { return quest && i == codeAt ? code : r.at(i); };
            const bool inserted = !present.contains(key);
            if (inserted) {
                for (int i = 0; i < s.inserted.size(); ++i)
                    insert.setParam(s.inserted.at(i), valueAt(i));
                insert.execute();
            } else if (rewrite) {
                for (int i = 0; i < rewritten.size(); ++i)
                    rewrite->setParam(rewritten.at(i), valueAt(rewrittenAt.at(i)));
                rewrite->execute();
            }
            if (quest) {
                QVariant body;
                if (!r.at(pictAt).toString().isEmpty()) {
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
            if (inserted) {
                if (s.table == QLatin1String("Tema"))
                    list.addedTema(text(r.at(1)), text(r.at(0)), text(r.at(2)));
                else if (s.table == QLatin1String("Doc"))
                    list.addedDoc(text(r.at(1)), text(r.at(0)), text(r.at(2)));
                else if (quest)
                    list.addedQuest(question(r.at(0), r.at(1)));
            }
            if (span)
                step(s.stage, at(base, span, n, N), pump);
        }
    }

    // Pass 2's walk: the receiving rows in scope (keys first, then cols), those pass 1 inserted
    // included, each with its place n in the walk and whether the package lacks it.
    template <typename Visit>
    void walk(const Spec &s, const QStringList &cols, Visit visit)
    {
        const QSet<Key> pkg = packageKeysOf(s);
        const QList<Row> rows = rowsOf(tr, s, cols);
        const qint64 N = rows.size();
        qint64 n = 0;
        for (const Row &r : rows)
            visit(r, ++n, N, !pkg.contains(keyOf(r, int(s.key.size()))));
    }

    void remove(const Spec &s, const QList<Row> &rows)
    {
        fb::Query del(tr, updates::deleteSql(s));
        for (const Row &r : rows) {
            for (int i = 0; i < s.key.size(); ++i)
                del.setParam(s.key.at(i), r.at(i));
            del.execute();
        }
    }

    QList<Key> questionsWhere(const QStringList &names, const Row &values)
    {
        fb::Query q(tr, QStringLiteral("Select SysQuestLevel, SysQuestCode from Quest  where ") + where(names)
                            + QStringLiteral(" ORDER BY SysQuestLevel, SysQuestCode"));
        for (int i = 0; i < names.size(); ++i)
            q.setParam(names.at(i), values.at(i));
        q.execute();
        QList<Key> out;
        while (q.next())
            out << Key{q.value(0).toLongLong(), q.value(1).toLongLong()};
        return out;
    }

    // "Удален ВОПРОС" blocks of questions that go, read before anything of theirs is merged.
    void removedBlocks(const QList<Key> &quests)
    {
        for (const Key &k : quests) {
            if (listed.contains(k))
                continue;
            listed.insert(k);
            list.removedQuest(question(k.at(0), k.at(1)));
        }
    }

    // Pass 2 of themes and documents: the entry of each removed one with the questions that go
    // with it, of any level; a question the package holds moves elsewhere and is not among them.
    // Kept rows set the position base + [span × n / N] when span is not 0, without messages.
    void removeOwners(const Spec &s, const Spec &quests, int base, int span)
    {
        const bool tema = s.table == QLatin1String("Tema");
        const QSet<Key> kept = packageKeysOf(quests);
        QList<Row> removed;
        walk(s, s.inserted, [&](const Row &r, qint64 n, qint64 N, bool missing) {
            if (!missing) {
                if (span)
                    step(s.stage, at(base, span, n, N), false);
                return;
            }
            if (tema)
                list.removedTema(text(r.at(1)), text(r.at(0)), text(r.at(2)));
            else
                list.removedDoc(text(r.at(1)), text(r.at(0)), text(r.at(2)));
            QList<Key> going;
            for (const Key &k : questionsWhere(s.key, r))
                if (!kept.contains(k))
                    going << k;
            removedBlocks(going);
            removed << r;
        });
        deferred.append({s, removed});
    }

    // Pass 2 of the links: removed ones wait for the question pass.
    void removeLinks(const Spec &s)
    {
        QList<Row> removed;
        walk(s, s.key, [&](const Row &r, qint64, qint64, bool missing) {
            if (missing)
                removed << r;
        });
        deferred.append({s, removed});
    }

    // Pass 2 of the questions: the blocks of those the package lacks and of those under a removed
    // link (of any level), in key order; then the removed links, documents and themes go, and the
    // questions the package lacks.
    void removeQuests(const Spec &s, const Spec &links)
    {
        QList<Row> rows;
        QList<Key> going;
        QList<bool> lacking;
        walk(s, s.key, [&](const Row &r, qint64, qint64, bool missing) {
            rows << r;
            lacking << missing;
            if (missing)
                going << keyOf(r, 2);
        });
        for (const auto &[spec, removed] : std::as_const(deferred))
            if (spec.table == links.table)
                for (const Row &r : removed)
                    going << questionsWhere(links.key, r);
        std::sort(going.begin(), going.end());
        going.erase(std::unique(going.begin(), going.end()), going.end());
        removedBlocks(going);

        for (const auto &[spec, removed] : std::as_const(deferred))
            remove(spec, removed);
        deferred.clear();

        fb::Query del(tr, updates::deleteSql(s));
        const qint64 N = rows.size();
        for (qint64 n = 1; n <= N; ++n) {
            const Row &r = rows.at(int(n - 1));
            if (!lacking.at(int(n - 1))) {
                step(s.stage, at(40, 20, n, N));
                continue;
            }
            for (int i = 0; i < s.key.size(); ++i)
                del.setParam(s.key.at(i), r.at(i));
            del.execute(); // nothing left when a cascade took it
        }
    }

    // Pass 2 of a table without list entries: rows the package lacks go; kept rows set the
    // position base + [span × n / N] when span is not 0.
    void removeRows(const Spec &s, int base, int span)
    {
        fb::Query del(tr, updates::deleteSql(s));
        walk(s, s.key, [&](const Row &r, qint64 n, qint64 N, bool missing) {
            if (!missing) {
                if (span)
                    step(s.stage, at(base, span, n, N));
                return;
            }
            for (int i = 0; i < s.key.size(); ++i)
                del.setParam(s.key.at(i), r.at(i));
            del.execute();
        });
    }
};

void UpdateAccept::setBeforeCommitForTest(std::function<void()> hook)
{
    beforeCommitHook() = std::move(hook);
}

void UpdateAccept::setAfterCommitForTest(std::function<void()> hook)
{
    afterCommitHook() = std::move(hook);
}

UpdateAccept::UpdateAccept(ConnectionHost *host, DatabaseJob *job, QWidget *owner)
    : QObject(owner), m_host(host), m_job(job), m_owner(owner)
{
    Imp_DB = new fb::Database(this);
    Imp_DB->setObjectName(QStringLiteral("Imp_DB"));
    trImp = new fb::Transaction(Imp_DB, this);
    trImp->setObjectName(QStringLiteral("trImp"));
    trImp->setEndAction(fb::Transaction::EndAction::Rollback);
    Imp_DB->setDefaultTransaction(trImp);
}

QFileDialog *UpdateAccept::openDialog()
{
    if (dlgOpen)
        return dlgOpen;
    dlgOpen = new QFileDialog(m_owner);
    dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is answered by the command itself.
    dlgOpen->setFileMode(QFileDialog::AnyFile);
    dlgOpen->setOption(QFileDialog::DontUseNativeDialog);
    dlgOpen->setDefaultSuffix(QStringLiteral("fdb"));
    dlgOpen->setNameFilter(QStringLiteral("Файлы БД (*.fdb *.FDB)"));
    return dlgOpen;
}

UpdateAccept::~UpdateAccept()
{
    try {
        Imp_DB->disconnect();
    } catch (...) {
    }
}

bool UpdateAccept::checks(int level, QString *packageLevel)
{
    fb::Transaction *tr = m_host->databaseOf(DbKind::BTZ)->defaultTransaction();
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
                        AttentionCaption, QMessageBox::Critical, QMessageBox::Ok, m_owner);
        Imp_DB->disconnect();
        return false;
    }
    *packageLevel = content(trImp, QStringLiteral("CurLevel"), &found);
    bool ok = false;
    const int n = packageLevel->trimmed().toInt(&ok);
    if (!found || !ok)
        throw fb::ClientError(QStringLiteral("В обновлении нет уровня доступа"));
    if (n != level) {
        app::messageBox(QStringLiteral("Уровень доступа, устанавливаемый обновлением (") + QString::number(n)
                            + QStringLiteral("), не соотвествует текущему уровню доступа к базе данных (")
                            + QString::number(level) + QStringLiteral(").") + Impossible,
                        AttentionCaption, QMessageBox::Critical, QMessageBox::Ok, m_owner);
        return false;
    }
    const struct {
        const char *table, *column, *what;
    } formats[] = {{"Tema", "TemaLevel", "темы"},
                   {"Doc", "DocLevel", "документы"},
                   {"Quest", "SysQuestLevel", "ТЗ"},
                   {"Programm", "ProgLevel", "программы"}};
    for (const auto &f : formats) {
        fb::Query q(trImp, QStringLiteral("Select first 1 1 from %1 where %2 >= :L")
                               .arg(QLatin1String(f.table), QLatin1String(f.column)));
        q.setParam(QStringLiteral("L"), level);
        q.execute();
        if (q.next()) {
            app::messageBox(QStringLiteral("Неправильный формат обновления. \nОбновление содержит ")
                                + QString::fromUtf8(f.what) + QStringLiteral(" текущего уровня (")
                                + QString::number(level) + QStringLiteral(").") + Impossible,
                            AttentionCaption, QMessageBox::Critical, QMessageBox::Ok, m_owner);
            return false;
        }
    }
    return true;
}

QByteArray UpdateAccept::merge(fb::Transaction *tr, int L, const QString &packageLevel)
{
    // The level is the number the text holds: " 2 " is stored as 2.
    bool numeric = false;
    const int level = packageLevel.trimmed().toInt(&numeric);
    if (!numeric)
        throw fb::ClientError(QStringLiteral("В обновлении нет уровня доступа"));
    ChangeList list(QDateTime::currentDateTime());
    Merge m{this, L, tr, trImp, list, {}, {}, {}, {}, {}, {}};
    if (!fmViewMessage)
        fmViewMessage = new TfmViewMessage(m_owner);
    // A connection that ends before the commit must not keep half a merge.
    tr->setEndAction(fb::Transaction::EndAction::Rollback);
    tr->ensureStarted();

    // Each stage as the progress shows it: pass 1, then pass 2.
    const QList<Spec> all = specs();
    const Spec &tema = all.at(0), &doc = all.at(1), &link = all.at(2), &quest = all.at(3), &answer = all.at(4),
               &prog = all.at(5), &questProg = all.at(6);
    m.stage(TemaStage, 0);
    m.insertAndRewrite(tema, 0, 0, false);
    m.removeOwners(tema, quest, 0, 0);
    m.stage(DocStage, 1);
    m.insertAndRewrite(doc, 1, 5, false);
    m.removeOwners(doc, quest, 5, 5);
    m.stage(LinkStage, 10);
    m.insertAndRewrite(link, 0, 0, false);
    m.removeLinks(link);
    m.stage(QuestStage, 15);
    m.insertAndRewrite(quest, 15, 25, true);
    m.removeQuests(quest, link);
    m.stage(AnsStage, 60);
    m.insertAndRewrite(answer, 60, 20, true);
    m.removeRows(answer, 80, 15);
    m.stage(ProgStage, 95);
    m.insertAndRewrite(prog, 0, 0, false);
    m.removeRows(prog, 0, 0);
    m.insertAndRewrite(questProg, 0, 0, false);
    m.removeRows(questProg, 0, 0);

    fb::Query levelUpdate(tr, updates::levelSql);
    levelUpdate.setParam(QStringLiteral("Content"), QString::number(level));
    levelUpdate.execute();
    return list.bytes();
}

bool UpdateAccept::run()
{
    if (m_job->isRunning())
        return false;
    if (app::messageBox(QStringLiteral("При приеме обновления содержимое текущей (обновляемой) базы изменяется "
                                       "безвозвратно и не подлежит восстановлению.\nПеред обновлением необходимо "
                                       "сделать резервную копию БД.\nПродолжить обновление?"),
                        AttentionMarkCaption, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, m_owner)
        != app::mrYes)
        return false;
    fb::Database *btz = m_host->databaseOf(DbKind::BTZ);
    if (!btz || (!(btz->isConnected() && btz->ping()) && !m_host->ConnectDB(DbKind::BTZ)))
        return false;
    m_job->dstOldDB->setTransaction(btz->defaultTransaction());

    QFileDialog *dialog = openDialog();
    dialog->setNameFilter(QStringLiteral("Файлы БД (*.fdb *.FDB)"));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    const QString package = dialog->selectedFiles().constFirst();
    if (!QFileInfo::exists(package)) {
        app::messageBox(QStringLiteral("Выбран несуществующий файл"), AttentionCaption, QMessageBox::Information,
                        QMessageBox::Ok, m_owner);
        return false;
    }
    // The engine would wait for ever on a pipe and read a device without end.
    QString refusal;
    if (app::checkRegularFile(package, app::FileReadRules{PackageBound, true, {}}, &refusal)
        == app::FileRead::Refused) {
        app::messageBox(app::refusedFileText(package, refusal), AttentionCaption, QMessageBox::Warning, QMessageBox::Ok,
                        m_owner);
        return false;
    }

    const int L = moduleState.CurLevel;
    fb::Transaction *tr = btz->defaultTransaction();
    const fb::Transaction::EndAction endAction = tr->endAction();
    QString listPath;
    // The change list is complete and synced before the merge commits, and takes its name only
    // after the commit. Written under a hidden temporary name, it moves to a visible name of its
    // own before the commit: from then on it may be the only record of the merge, and nothing
    // that sweeps a killed program's leftovers takes it. A failed accept removes it.
    app::StagedFile list;
    std::optional<ListRecord> record;
    try {
        // Nothing of the base changes before the merge.
        Imp_DB->disconnect();
        const DbAccount account = DbAccount::load();
        Imp_DB->setConnectionString(package);
        Imp_DB->setUser(account.userName());
        Imp_DB->setPassword(account.password());
        Imp_DB->setCharset(QStringLiteral("WIN1251"));
        Imp_DB->connect();
        QString packageLevel;
        if (!checks(L, &packageLevel))
            return false;
        if (!chooseList(&listPath))
            return false;

        m_job->runExclusive([&] {
            const QByteArray listBytes = merge(tr, L, packageLevel);
            // A name that is a link gets the list at the link's end, as the user sees the file there.
            QString reason;
            if (!list.write(listPath, listBytes, app::LinkMode::FollowLink, &reason)
                || !list.moveToVisibleName(&reason))
                throw fb::FileError(QStringLiteral("Не удалось записать список изменений в файл ") + listPath
                                    + QStringLiteral(": ") + reason + QLatin1Char('.'));
            record.emplace(list.temporaryName(), list.targetName());
            if (beforeCommitHook())
                beforeCommitHook()();
            tr->commit();
            record->committed();
            moduleState.CurLevel = packageLevel.trimmed().toInt();
        });
    } catch (...) {
        list.discard();
        record.reset();
        if (fmViewMessage) {
            fmViewMessage->hide();
            delete fmViewMessage;
        }
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (...) {
        }
        tr->setEndAction(endAction);
        app::messageBox(QStringLiteral("Ошибка при попытке обновления БД."), QStringLiteral("Ошибка"),
                        QMessageBox::Critical, QMessageBox::Ok, m_owner);
        app::showCurrentException();
        return false;
    }
    tr->setEndAction(endAction);
    if (fmViewMessage) {
        fmViewMessage->hide();
        delete fmViewMessage;
    }
    if (afterCommitHook())
        afterCommitHook()();
    // The merge is committed: its list goes to its name. Should even the rename fail, the whole
    // list stays under its visible name, and the box says where.
    QString reason;
    const QString written = list.temporaryName();
    if (list.commit(&reason)) {
        app::messageBox(QStringLiteral("Обновление БД выполнено успешно."), AttentionCaption, QMessageBox::Information,
                        QMessageBox::Ok, m_owner);
    } else {
        list.keep();
        app::messageBox(QStringLiteral("Обновление БД выполнено, но список изменений остался в файле ") + written
                            + QStringLiteral(" и не переименован в ") + listPath + QStringLiteral(":\n") + reason
                            + QLatin1Char('.'),
                        AttentionCaption, QMessageBox::Warning, QMessageBox::Ok, m_owner);
    }
    record.reset();
    try {
        Imp_DB->disconnect();
    } catch (...) {
    }
    openDialog()->setNameFilter(QStringLiteral("Файлы БД (*.fdb *.FDB)"));
    return true;
}

bool UpdateAccept::chooseList(QString *path)
{
    QFileDialog *dlgSave = m_job->saveDialog();
    const QStringList filters = dlgSave->nameFilters();
    const QString suffix = dlgSave->defaultSuffix();
    const QString title = dlgSave->windowTitle();
    dlgSave->setNameFilter(QStringLiteral("Текстовые файлы (*.txt)"));
    dlgSave->setDefaultSuffix(QStringLiteral("txt"));
    dlgSave->setWindowTitle(QStringLiteral("Выберите файл для сохранения списка изменений в БТЗ"));
    bool chosen = false;
    for (;;) {
        if (dlgSave->exec() != QDialog::Accepted || dlgSave->selectedFiles().isEmpty())
            break;
        *path = dlgSave->selectedFiles().constFirst();
        // The list replaces its name without a question: never a base of the program, open or
        // not, nor the package being read.
        QString refusal = m_job->openBaseRefusal(*path, {Imp_DB});
        const QString picked = QFileInfo(*path).canonicalFilePath();
        if (refusal.isEmpty() && !picked.isEmpty()
            && picked == QFileInfo(Imp_DB->connectionString()).canonicalFilePath())
            refusal = QStringLiteral("Файл ") + *path
                      + QStringLiteral(" является файлом принимаемого обновления.\nВыберите другой файл.");
        if (refusal.isEmpty())
            refusal = m_job->namedBaseRefusal(*path);
        if (refusal.isEmpty()) {
            chosen = true;
            break;
        }
        app::messageBox(refusal, AttentionCaption, QMessageBox::Warning, QMessageBox::Ok, m_owner);
    }
    dlgSave->setNameFilters(filters);
    dlgSave->setDefaultSuffix(suffix);
    dlgSave->setWindowTitle(title);
    return chosen;
}
