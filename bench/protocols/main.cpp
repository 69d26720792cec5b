// Protocols: the list deleting 1,600 protocols of 50 questions (its three deletes per protocol,
// bound, in one transaction, and the list read again) against the same deletes in a bare client
// loop; and the printout of a protocol of 1,000 questions up to its first preview page against
// the same rows read by plain queries, laid into a plain QTextDocument and its first page painted.
//
//   velt-bench-protocols [--size tiny|mid|full] [--runs N]
//
// tiny: 40 protocols of 5 questions and a printout of 40 questions (a quick check that the
// benchmark still works).
#include "Bare.h"
#include "BenchMain.h"
#include "Harness.h"

#include "common/account/DbAccount.h"
#include "common/frame/SharedState.h"
#include "common/protocols/ProtList.h"
#include "common/protocols/ProtView.h"
#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "report/Report.h"
#include "report/ReportPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int kPrintCode = 1000000;

// Protocols 1..protocols of `questions` questions with four answers each, and protocol
// kPrintCode of printQuestions questions over ten themes, ten documents each.
QString fillScript(int protocols, int questions, int printQuestions)
{
    return QStringLiteral(R"(
set term ^;
execute block as
declare p integer = 1;
declare q integer;
declare a integer;
begin
  while (p <= %1) do
  begin
    insert into Protocol (ProtCode, CurDate, FIO, TestType, Mark, QuestCnt) values (:p, current_date, 'Иванов', 1, 4, %2);
    insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (:p, 1, 1, 'Тема');
    insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) values (:p, 1, 1, 1, 1, 'Документ');
    q = 1;
    while (q <= %2) do
    begin
      insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, QuestType,
        QuestText, Correct, Ball) values (:p, :q, 1, 1, 1, 1, 1, 1, 'Текст вопроса', 1, 1);
      a = 1;
      while (a <= 4) do
      begin
        insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, flSelAns)
          values (:p, :q, 1, :a, 'Текст ответа', 1, 1);
        a = a + 1;
      end
      q = q + 1;
    end
    p = p + 1;
  end
  insert into Protocol (ProtCode, CurDate, FIO, TestType, Mark, Correct, QuestCnt, Examiner)
    values (%4, current_date, 'Петров', 2, 500, 1, %3, 'Комиссия');
  q = 0;
  while (q < 10) do
  begin
    insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (%4, :q, 1, 'Тема ' || :q);
    a = 0;
    while (a < 10) do
    begin
      insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName)
        values (%4, :q, 1, :q * 10 + :a, 1, 'Документ ' || :a);
      a = a + 1;
    end
    q = q + 1;
  end
  q = 0;
  while (q < %3) do
  begin
    insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, QuestType,
      QuestText, Correct, Ball, CorrAnsCnt, SelAnsCnt, SelCorrAnsCnt)
      values (%4, :q, 1, mod(:q, 10), 1, mod(:q, 10) * 10 + mod(:q / 10, 10), 1, mod(:q, 4) + 1,
        'Вопрос ' || :q || ascii_char(10) || 'вторая строка', mod(:q, 3), 1, 1, 1, 1);
    a = 1;
    while (a <= 4) do
    begin
      insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum,
        AnsNumEtalon, AnsNumSet, flSelAns, flCorrAns)
        values (%4, :q, 1, :a, 'Ответ ' || :a, iif(:a = 1, 1, 0), iif(:a <= 2, 1, 2), 5 - :a, 1.5, 1.25,
          iif(:a <= 2, 1, 0), iif(:a = 1, 1, 0));
      a = a + 1;
    end
    q = q + 1;
  end
end^
set term ;^
commit;
)")
        .arg(protocols)
        .arg(questions)
        .arg(printQuestions)
        .arg(kPrintCode);
}

void copyBase(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw fb::ClientError(QStringLiteral("the base could not be copied"));
}

bench::RunResult checked(qint64 nanos, const QList<int> &codes, fb::Database &db)
{
    bench::RunResult r;
    r.nanos = nanos;
    r.rows = codes.size();
    fb::Transaction tr(&db);
    fb::Query q(&tr, QStringLiteral("select (select count(*) from ProtAns) + (select count(*) from ProtQuest)"
                                    " + (select count(*) from Protocol) from rdb$database"));
    q.execute();
    q.next();
    // What is left: the printed protocol's rows only, the same for both sides.
    r.checksum = quint64(q.value(0).toLongLong());
    tr.commit();
    return r;
}

bench::RunResult layerDelete(const QString &master, const QString &copy, const QList<int> &codes, const DbAccount &account)
{
    copyBase(master, copy);
    dm->DB_Prot->setConnectionString(copy);
    dm->DB_Prot->connect();
    auto *list = new TfmProtList(dm->choice);
    QElapsedTimer t;
    t.start();
    list->deleteProtocols(codes);
    const qint64 nanos = t.nsecsElapsed();
    delete list;
    fb::Database check;
    check.setConnectionString(copy);
    check.setUser(account.userName());
    check.setPassword(account.password());
    dm->DB_Prot->disconnect();
    check.connect();
    const bench::RunResult r = checked(nanos, codes, check);
    check.disconnect();
    return r;
}

bench::RunResult bareDelete(const QString &master, const QString &copy, const QList<int> &codes, const DbAccount &account)
{
    copyBase(master, copy);
    bare::Status st;
    Firebird::IAttachment *att = bare::attach(st, copy, account.userName());
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        bare::Statement ans(st, att, tra, "delete from ProtAns where ProtCode = ?");
        bare::Statement quest(st, att, tra, "delete from ProtQuest where ProtCode = ?");
        bare::Statement prot(st, att, tra, "delete from Protocol where ProtCode = ?");
        for (int code : codes)
            for (bare::Statement *s : {&ans, &quest, &prot}) {
                s->setNull(0, false);
                s->setInt(0, code);
                s->execute(st, tra);
            }
    }
    tra->commit(&st);
    st.check();
    const qint64 nanos = t.nsecsElapsed();
    bare::detach(st, att);
    fb::Database check;
    check.setConnectionString(copy);
    check.setUser(account.userName());
    check.setPassword(account.password());
    check.connect();
    const bench::RunResult r = checked(nanos, codes, check);
    check.disconnect();
    return r;
}

// The first page of a laid-out document painted as the preview would at 96 dpi.
void paintFirstPage(QTextDocument &doc)
{
    QImage image(doc.pageSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(QPointF(0, 0), doc.pageSize());
    doc.documentLayout()->draw(&painter, ctx);
}

bench::RunResult layerPrint()
{
    bench::RunResult result;
    QElapsedTimer t;
    t.start();
    std::unique_ptr<report::Report> r = fmProtView->rProtNew();
    {
        report::ReportPreview preview(r.get());
        preview.show();
        QWidget *page = preview.findChild<QWidget *>(QStringLiteral("pageView"));
        if (page)
            page->repaint();
        QCoreApplication::processEvents();
    }
    result.nanos = t.nsecsElapsed();
    const QString text = r->document()->toPlainText();
    result.rows = text.count(QStringLiteral("Тестовое задание № "));
    result.checksum = quint64(result.rows);
    return result;
}

bench::RunResult barePrint(fb::Database &db)
{
    bench::RunResult result;
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setPageSize(report::Report().pageSizeUnits());
    {
        fb::Transaction tr(&db);
        fb::Query prot(&tr, QStringLiteral("select FIO, CurDate, Mark from Protocol where ProtCode = :ProtCode"));
        fb::Query tema(&tr, QStringLiteral("select TemaCode, TemaLevel, TemaName from ProtTema where ProtCode = :ProtCode"));
        fb::Query docs(&tr, QStringLiteral("select DocCode, DocLevel, DocName from ProtDoc where ProtCode = :ProtCode"
                                           " and TemaCode = :TemaCode and TemaLevel = :TemaLevel"));
        fb::Query quest(&tr, QStringLiteral("select SysQuestCode, SysQuestLevel, QuestText, Correct from ProtQuest"
                                            " where ProtCode = :ProtCode and TemaCode = :TemaCode and TemaLevel = :TemaLevel"
                                            " and DocCode = :DocCode and DocLevel = :DocLevel"));
        fb::Query ans(&tr, QStringLiteral("select AnsCode, AnsText from ProtAns where ProtCode = :ProtCode"
                                          " and SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel order by AnsCode"));
        QTextCursor c(&doc);
        c.beginEditBlock();
        auto line = [&c](const QString &s) {
            c.insertText(s);
            c.insertBlock();
        };
        prot.setParam(QStringLiteral("ProtCode"), kPrintCode);
        prot.execute();
        while (prot.next())
            line(QStringLiteral("ПРОТОКОЛ ") + prot.toString(QStringLiteral("FIO")));
        tema.setParam(QStringLiteral("ProtCode"), kPrintCode);
        tema.execute();
        QList<QVariantList> themes;
        while (tema.next())
            themes.append({tema.value(0), tema.value(1), tema.value(2)});
        for (const QVariantList &th : themes) {
            line(th[2].toString());
            docs.setParam(QStringLiteral("ProtCode"), kPrintCode);
            docs.setParam(QStringLiteral("TemaCode"), th[0]);
            docs.setParam(QStringLiteral("TemaLevel"), th[1]);
            docs.execute();
            QList<QVariantList> docRows;
            while (docs.next())
                docRows.append({docs.value(0), docs.value(1), docs.value(2)});
            for (const QVariantList &d : docRows) {
                quest.setParam(QStringLiteral("ProtCode"), kPrintCode);
                quest.setParam(QStringLiteral("TemaCode"), th[0]);
                quest.setParam(QStringLiteral("TemaLevel"), th[1]);
                quest.setParam(QStringLiteral("DocCode"), d[0]);
                quest.setParam(QStringLiteral("DocLevel"), d[1]);
                quest.execute();
                QList<QVariantList> quests;
                while (quest.next())
                    quests.append({quest.value(0), quest.value(1), quest.value(2)});
                for (const QVariantList &q : quests) {
                    line(d[2].toString());
                    line(QStringLiteral("Тестовое задание № ") + q[0].toString());
                    line(q[2].toString());
                    ans.setParam(QStringLiteral("ProtCode"), kPrintCode);
                    ans.setParam(QStringLiteral("SysQuestCode"), q[0]);
                    ans.setParam(QStringLiteral("SysQuestLevel"), q[1]);
                    ans.execute();
                    while (ans.next())
                        line(ans.value(0).toString() + QStringLiteral(". ") + ans.toString(QStringLiteral("ANSTEXT")));
                    ++result.rows;
                }
            }
        }
        c.endEditBlock();
        tr.commit();
    }
    doc.pageCount(); // the whole document laid out, as the preview lays out the report
    paintFirstPage(doc);
    result.nanos = t.nsecsElapsed();
    result.checksum = quint64(result.rows);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-protocols [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    int protocols = 1600, questions = 50, printQuestions = 1000;
    bench::Settings &settings = program.settings;
    if (program.tiny) {
        protocols = 40;
        questions = 5;
        printQuestions = 40;
    } else if (program.mid) {
        protocols = 400;
        printQuestions = 250;
    }

    try {
        const bench::FreshBase base(DbKind::Prot, QStringLiteral("prot.fdb"), 1);
        const QString &master = base.path;
        const QString copy = base.filePath(QStringLiteral("run.fdb"));
        const DbAccount &account = base.account;
        {
            fb::Database db;
            base.connect(&db);
            fb::Transaction tr(&db);
            const qint64 ns = bench::timeNanos([&] {
                fb::ScriptRunner(&db, &tr).run(fillScript(protocols, questions, printQuestions));
                if (tr.isActive())
                    tr.commit();
            });
            bench::print(QStringLiteral("generated %1 protocols of %2 questions and one of %3 in %4 s")
                             .arg(protocols).arg(questions).arg(printQuestions).arg(ns / 1e9, 0, 'f', 1));
            db.disconnect();
        }

        dm = new Tdm(&program.app);
        dm->DB_Prot->setUser(account.userName());
        dm->DB_Prot->setPassword(account.password());
        QList<int> codes;
        for (int code = 1; code <= protocols; ++code)
            codes.append(code);

        bool same = true;
        bench::Comparison del;
        del.name = QStringLiteral("deleting %1 protocols of %2 questions in one transaction").arg(protocols).arg(questions);
        del.rowsText = QStringLiteral("protocols");
        del.layer = [&] { return layerDelete(master, copy, codes, account); };
        del.bare = [&] { return bareDelete(master, copy, codes, account); };
        settings.goal = 1.0 / 1.3; // rows per second: at most 1.3 times the time
        same = bench::compare(del, settings) && same;

        dm->DB_Prot->setConnectionString(master);
        dm->DB_Prot->connect();
        dm->choice.CurProtCode = kPrintCode;
        fmProtView = new TfmProtView(dm->choice);
        fmProtView->FullView = true;
        fb::Database bare;
        base.connect(&bare);
        bench::Comparison print;
        print.name = QStringLiteral("printout of %1 questions to its first preview page").arg(printQuestions);
        print.rowsText = QStringLiteral("questions");
        print.layer = [] { return layerPrint(); };
        print.bare = [&] { return barePrint(bare); };
        settings.goal = 1.0 / 1.5;
        same = bench::compare(print, settings) && same;
        delete fmProtView;
        bare.disconnect();
        dm->DB_Prot->disconnect();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
