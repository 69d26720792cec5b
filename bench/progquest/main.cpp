// A program's question set on a theme of many questions: the whole theme added and removed again
// through the form, against the same QuestProg rows inserted and deleted by bare prepared
// statements in one transaction each; and the switch to add mode against the bare list queries.
//
//   velt-bench-progquest [--size tiny|full] [--runs N]
//
// full: one theme of 100 documents with 100 questions each (10,000); tiny: 5 documents of 4.
#include "Bare.h"
#include "BenchMain.h"
#include "ContentBase.h"
#include "Harness.h"

#include "common/SharedState.h"
#include "content/ProgQuest.h"
#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

int docs = 100;
int perDoc = 100;

// Theme 1 of docs documents; program 1 empty; theme 2 with one question keeps the list non-empty.
void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    fb::Query(&tr, QStringLiteral("insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 1, 1, 'П')"))
        .execute();
    fb::Query(&tr, QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема')")).execute();
    fb::Query doc(&tr, QStringLiteral("insert into Doc (DocCode, DocLevel, DocName) values (:c, 1, :n)"));
    fb::Query link(&tr, QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, :d, 1)"));
    fb::Query quest(&tr, QStringLiteral(
        "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode,"
        " GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (:q, 1, 1, 1, :d, 1, 1, 1, 1, :q, 1, 'Вопрос')"));
    int q = 0;
    for (int d = 1; d <= docs; ++d) {
        doc.setParam(QStringLiteral("c"), d);
        doc.setParam(QStringLiteral("n"), QStringLiteral("Документ %1").arg(d));
        doc.execute();
        link.setParam(QStringLiteral("d"), d);
        link.execute();
        for (int k = 0; k < perDoc; ++k) {
            quest.setParam(QStringLiteral("q"), ++q);
            quest.setParam(QStringLiteral("d"), d);
            quest.execute();
        }
    }
    tr.commit();
}

void sql(const char *text)
{
    fb::Transaction tr(dm->DB_BTZ);
    fb::Query(&tr, QString::fromUtf8(text)).execute();
    tr.commit();
}

void emptyProgram() { sql("delete from QuestProg"); }
void fillProgram()
{
    emptyProgram();
    sql("insert into QuestProg select 1, 1, SysQuestCode, SysQuestLevel from Quest");
}

// Answers the confirmation the bulk change asks with Yes.
void answerYes()
{
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
}

TfmProgQuest *openSet(bool add)
{
    CurProgCode = 1;
    CurProgLevel = 1;
    EditMode = 1;
    auto *f = new TfmProgQuest;
    f->show();
    QCoreApplication::processEvents();
    if (add)
        f->rbAdd->click();
    f->dstTema->locate(QStringLiteral("TEMACODE"), 1);
    f->setScope(3);
    return f;
}

void drop(TfmProgQuest *f)
{
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qint64 programRows()
{
    fb::Transaction tr(dm->DB_BTZ);
    fb::Query q(&tr, QStringLiteral("select count(*) from QuestProg"));
    q.execute();
    q.next();
    const qint64 n = q.value(0).toLongLong();
    tr.commit();
    return n;
}

bench::RunResult layerRun(bool add)
{
    add ? emptyProgram() : fillProgram();
    TfmProgQuest *f = openSet(add);
    bench::RunResult r;
    answerYes();
    QElapsedTimer t;
    t.start();
    add ? f->bAddClick() : f->bDelClick();
    r.nanos = t.nsecsElapsed();
    drop(f);
    r.rows = add ? programRows() : docs * perDoc - programRows();
    r.checksum = quint64(r.rows);
    return r;
}

bench::RunResult bareRun(const QString &path, const QString &user, bool add)
{
    add ? emptyProgram() : fillProgram();
    bench::RunResult r;
    bare::Status st;
    Firebird::IAttachment *att = bare::attach(st, path, user);
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        bare::Statement s(st, att, tra,
                          add ? "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 1, ?, 1)"
                              : "delete from QuestProg where ProgCode = 1 AND ProgLevel = 1 AND SysQuestCode = ?"
                                " AND SysQuestLevel = 1");
        for (int q = 1; q <= docs * perDoc; ++q) {
            s.setInt(0, q);
            s.execute(st, tra);
            ++r.rows;
        }
    }
    tra->commit(&st);
    r.nanos = t.nsecsElapsed();
    r.checksum = quint64(r.rows);
    bare::detach(st, att);
    return r;
}

// The add-mode lists on a program holding every other document: one row of the program, the
// themes, the documents of the first theme and the questions of its first document.
const char *const kLists[] = {
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName, (select count(*) from Quest q where NOT EXISTS"
    " (select * from QuestProg qp where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND"
    " qp.SysQuestCode = q.SysQuestCode AND qp.SysQuestLevel = q.SysQuestLevel)) from Programm p"
    " where p.ProgCode = 1 AND p.ProgLevel = 1",
    "select t.TemaCode, t.TemaLevel, t.TemaName, count(*) from Tema t join Quest q on q.TemaCode = t.TemaCode AND"
    " q.TemaLevel = t.TemaLevel where NOT EXISTS (select * from QuestProg qp where qp.ProgCode = 1 AND"
    " qp.ProgLevel = 1 AND qp.SysQuestCode = q.SysQuestCode AND qp.SysQuestLevel = q.SysQuestLevel)"
    " group by t.TemaCode, t.TemaLevel, t.TemaName",
    "select d.DocCode, d.DocLevel, d.DocName, count(*) from TemaDoc td join Doc d on d.DocCode = td.DocCode AND"
    " d.DocLevel = td.DocLevel join Quest q on q.TemaCode = td.TemaCode AND q.TemaLevel = td.TemaLevel AND"
    " q.DocCode = td.DocCode AND q.DocLevel = td.DocLevel where td.TemaCode = 1 AND td.TemaLevel = 1 AND NOT EXISTS"
    " (select * from QuestProg qp where qp.ProgCode = 1 AND qp.ProgLevel = 1 AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel) group by d.DocCode, d.DocLevel, d.DocName",
    "select q.SysQuestCode, q.QuestText from Quest q where q.TemaCode = 1 AND q.TemaLevel = 1 AND q.DocCode = 2 AND"
    " q.DocLevel = 1 AND NOT EXISTS (select * from QuestProg qp where qp.ProgCode = 1 AND qp.ProgLevel = 1 AND"
    " qp.SysQuestCode = q.SysQuestCode AND qp.SysQuestLevel = q.SysQuestLevel)"
    " ORDER BY q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode",
};

bench::RunResult switchRun(TfmProgQuest *f)
{
    bench::RunResult r;
    QElapsedTimer t;
    t.start();
    f->rbAddClick();
    r.nanos = t.nsecsElapsed();
    r.rows = 1 + f->dstTema->recordCount() + f->dstTemaDoc->recordCount() + f->dstProgQuest->recordCount();
    r.checksum = quint64(f->dstProgQuest->value(QStringLiteral("SYSQUESTCODE")).toInt());
    f->rbDelClick();
    return r;
}

bench::RunResult bareSwitchRun(const QString &path, const QString &user)
{
    bench::RunResult r;
    bare::Status st;
    Firebird::IAttachment *att = bare::attach(st, path, user);
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    QElapsedTimer t;
    t.start();
    for (const char *text : kLists) {
        bare::Statement s(st, att, tra, text);
        s.open(st, tra);
        bool first = true;
        while (s.fetch(st)) {
            if (text == kLists[3] && first)
                r.checksum = quint64(s.getInt(0));
            first = false;
            ++r.rows;
        }
        s.closeCursor(st);
    }
    r.nanos = t.nsecsElapsed();
    tra->commit(&st);
    tra->release();
    bare::detach(st, att);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-progquest [--size tiny|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny) {
        docs = 5;
        perDoc = 4;
    }

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("progquest.fdb"), 1);
        bench::openContentBase(base, 1);
        generate(*dm->DB_BTZ);
        bench::print(QStringLiteral("one theme of %1 documents, %2 questions").arg(docs).arg(docs * perDoc));

        settings.goal = 1.0 / 1.5;
        bench::print(QStringLiteral("goal: add and remove in at most 1.5 times the bare time (throughput ratio >= 0.67)"));
        bench::Comparison add;
        add.name = QStringLiteral("question set: add a whole theme");
        add.rowsText = QStringLiteral("QuestProg rows");
        add.layer = [] { return layerRun(true); };
        add.bare = [&] { return bareRun(base.path, base.user(), true); };
        const bool addSame = bench::compare(add, settings);

        bench::Comparison del;
        del.name = QStringLiteral("question set: remove a whole theme");
        del.rowsText = QStringLiteral("QuestProg rows");
        del.layer = [] { return layerRun(false); };
        del.bare = [&] { return bareRun(base.path, base.user(), false); };
        const bool delSame = bench::compare(del, settings);

        // Every other document in the program, so both modes list something.
        emptyProgram();
        sql("insert into QuestProg select 1, 1, SysQuestCode, SysQuestLevel from Quest where mod(DocCode, 2) = 1");
        settings.goal = 1.0 / 1.3;
        bench::print(QStringLiteral("goal: mode switch in at most 1.3 times the bare time (throughput ratio >= 0.77)"));
        TfmProgQuest *f = openSet(false);
        bench::Comparison sw;
        sw.name = QStringLiteral("question set: switch to add mode");
        sw.rowsText = QStringLiteral("list rows");
        sw.runsFactor = 5;
        sw.layer = [f] { return switchRun(f); };
        sw.bare = [&] { return bareSwitchRun(base.path, base.user()); };
        const bool swSame = bench::compare(sw, settings);
        drop(f);

        bench::closeContentBase();
        return addSame && delSame && swSame ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
