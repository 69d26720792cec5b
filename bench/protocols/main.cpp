// Protocols: the list deleting 1,600 protocols of 50 questions (its three deletes per protocol,
// bound, in one transaction, and the list read again) against the same deletes in a bare client
// loop; and the printout of a protocol of 1,000 questions up to its first preview page against
// the same rows read through the client's object API, laid into a plain QTextDocument and its
// first page painted.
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

// The printed protocol's code lies far above the codes 1 to 1,600 that the delete runs use, so one
// master base serves both comparisons. The script, main and barePrint all refer to the protocol by
// this constant.
constexpr int kPrintCode = 1000000;

// Protocols 1..protocols of `questions` questions with four answers each, and protocol
// kPrintCode of printQuestions questions over ten themes, ten documents each.
QString fillScript(int protocols, int questions, int printQuestions)
{
    // The statement terminator is switched to ^ because the block itself is full of semicolons.
    // Each arg call replaces the lowest-numbered marker left, at every place it occurs, so the
    // four calls at the end must stay in the order %1 to %4. In the printed protocol a question's
    // document code is its theme times ten plus the next decimal digit: question 37 falls in theme
    // 7 and document 73, one of the codes 70 to 79 inserted for that theme.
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

// Gives a delete run its own full base, since the run before has emptied the last copy. Nothing
// may be attached to the target while it is replaced.
void copyBase(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite an existing file, so the old copy has to go first. The
    // result of remove is not looked at: on the first run there is nothing to remove, and a file
    // that stays makes the copy below fail and throw.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw fb::ClientError(QStringLiteral("the base could not be copied"));
}

// Turns a finished delete into a result: rows is the number of protocols deleted, so the rate
// compared is protocols per second, and the checksum is taken from what the base still holds. Both
// sides call it after their clock has been read, so the counting costs neither of them time.
bench::RunResult checked(qint64 nanos, const QList<int> &codes, fb::Database &db)
{
    bench::RunResult r;
    r.nanos = nanos;
    r.rows = codes.size();
    fb::Transaction tr(&db);
    fb::Query q(&tr, QStringLiteral("select (select count(*) from ProtAns) + (select count(*) from ProtQuest)"
                                    " + (select count(*) from Protocol) from rdb$database"));
    // rdb$database has exactly one row, so the three counts come back as one sum. At full size
    // that is 4,000 answers, 1,000 questions and 1 protocol, 5,001 in all; the tiny size gives 160
    // + 40 + 1 = 201.
    q.execute();
    q.next();
    // What is left: the printed protocol's rows only, the same for both sides.
    r.checksum = quint64(q.value(0).toLongLong());
    tr.commit();
    return r;
}

// Times the list's own delete. Copying the base, connecting and building the list come before the
// clock starts, just as bareDelete attaches before starting its own.
bench::RunResult layerDelete(const QString &master, const QString &copy, const QList<int> &codes,
                             const DbAccount &account)
{
    copyBase(master, copy);
    // The data module's connection is pointed at the copy, because the master must keep its
    // protocols for later runs and for the printout.
    dm->DB_Prot->setConnectionString(copy);
    dm->DB_Prot->connect();
    auto *list = new TfmProtList(*dm, dm->choice);
    QElapsedTimer t;
    t.start();
    list->deleteProtocols(codes);
    const qint64 nanos = t.nsecsElapsed();
    delete list;
    fb::Database check;
    check.setConnectionString(copy);
    check.setUser(account.userName());
    check.setPassword(account.password());
    // The connection under test is closed before the count is taken through another one. That
    // second connection sees committed work alone, so deletes left uncommitted would show up in
    // the checksum. It also leaves the copy free to be replaced by the next run.
    dm->DB_Prot->disconnect();
    check.connect();
    const bench::RunResult r = checked(nanos, codes, check);
    check.disconnect();
    return r;
}

// The same deletes with three prepared statements and one transaction. Starting the transaction,
// preparing and committing all lie inside the clock; attaching and detaching lie outside it.
bench::RunResult bareDelete(const QString &master, const QString &copy, const QList<int> &codes,
                            const DbAccount &account)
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
        // Each protocol takes three executions, in the order answers, questions, protocol row, so
        // 1,600 protocols make 4,800 executions within the one transaction.
        for (int code : codes)
            for (bare::Statement *s : {&ans, &quest, &prot}) {
                s->setNull(0, false);
                s->setInt(0, code);
                s->execute(st, tra);
            }
    }
    // The client interface reports a failed commit through the status object, so it is checked
    // before the time is accepted as a result.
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
    // The clip does more than limit the drawing: the document layout works only as far down as the
    // clip's lower edge. Without it the whole document would be laid out and the measured time
    // would no longer be that of the first page.
    ctx.clip = QRectF(QPointF(0, 0), doc.pageSize());
    doc.documentLayout()->draw(&painter, ctx);
}

// Times building the report and showing its preview. It depends on main having set fmProtView, its
// FullView flag, the current protocol code and an open connection to the master.
bench::RunResult layerPrint()
{
    bench::RunResult result;
    QElapsedTimer t;
    t.start();
    // The report is declared outside the inner block because the preview works on a plain pointer
    // to it and must be destroyed first. Its text is also needed after the preview is gone.
    std::unique_ptr<report::Report> r = fmProtView->rProtNew();
    {
        report::ReportPreview preview(r.get());
        preview.show();
        // repaint draws at once instead of queueing a paint event, which puts the page's painting
        // inside the clock. If no child has this name, whatever painting show has queued is left
        // to processEvents.
        QWidget *page = preview.findChild<QWidget *>(QStringLiteral("pageView"));
        if (page)
            page->repaint();
        QCoreApplication::processEvents();
    }
    result.nanos = t.nsecsElapsed();
    // Questions are counted by the heading printed for each of them, after the clock has stopped.
    // barePrint writes the same heading and counts its questions as it goes, so the two checksums
    // agree when both printed the same number; the wording of the rest is not compared.
    const QString text = r->document()->toPlainText();
    result.rows = text.count(QStringLiteral("Тестовое задание № "));
    result.checksum = quint64(result.rows);
    return result;
}

// The same rows as the printout reads, through the client's object API: the protocol, its
// themes, each theme's documents, each document's questions and each question's answers.
const char *const kBareProt = "select FIO, CurDate, Mark from Protocol where ProtCode = ?";
const char *const kBareTema = "select TemaCode, TemaLevel, TemaName from ProtTema where ProtCode = ?";
const char *const kBareDoc =
    "select DocCode, DocLevel, DocName from ProtDoc where ProtCode = ? and TemaCode = ? and TemaLevel = ?";
// Code and level together identify a theme or a document, so both pairs are bound next to the
// protocol code. The values must be passed in the order of the question marks.
const char *const kBareQuest =
    "select SysQuestCode, SysQuestLevel, QuestText, Correct from ProtQuest"
    " where ProtCode = ? and TemaCode = ? and TemaLevel = ? and DocCode = ? and DocLevel = ?";
const char *const kBareAns = "select AnsCode, AnsText from ProtAns where ProtCode = ?"
                             " and SysQuestCode = ? and SysQuestLevel = ? order by AnsCode";

// Binds the values to parameters 0, 1, 2 and so on, clearing each null flag as it goes. The list
// must have as many values as the statement has parameters, since nothing here checks the count.
void bindInts(bare::Statement &s, std::initializer_list<int> values)
{
    unsigned i = 0;
    for (int v : values) {
        s.setNull(i, false);
        s.setInt(i++, v);
    }
}

// Reads the protocol level by level and writes it as plain lines into a document. The transaction
// is started before the clock, while preparing, reading, committing, layout and painting are all
// timed.
bench::RunResult barePrint(bare::Session &s)
{
    bench::RunResult result;
    s.start();
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    // With undo off, the document does not record the thousands of insertions below, which nobody
    // will take back.
    doc.setUndoRedoEnabled(false);
    // The page size is taken from a default report, so that both sides fill a first page of the
    // same size.
    doc.setPageSize(report::Report().pageSizeUnits());
    {
        bare::Statement prot(s.st, s.att, s.tra, kBareProt);
        bare::Statement tema(s.st, s.att, s.tra, kBareTema);
        bare::Statement docs(s.st, s.att, s.tra, kBareDoc);
        bare::Statement quest(s.st, s.att, s.tra, kBareQuest);
        bare::Statement ans(s.st, s.att, s.tra, kBareAns);
        QTextCursor c(&doc);
        // The edit block joins all insertions into one change, so the layout is not brought up to
        // date after every line. It has to be ended before the page is painted.
        c.beginEditBlock();
        auto line = [&c](const QString &text) {
            c.insertText(text);
            c.insertBlock();
        };
        bindInts(prot, {kPrintCode});
        prot.open(s.st, s.tra);
        while (prot.fetch(s.st))
            line(QStringLiteral("ПРОТОКОЛ ") + prot.getString(0));
        prot.closeCursor(s.st);
        struct Named {
            int code, level;
            QString name;
        };
        QList<Named> themes;
        bindInts(tema, {kPrintCode});
        tema.open(s.st, s.tra);
        while (tema.fetch(s.st))
            themes.append({tema.getInt(0), tema.getInt(1), tema.getString(2)});
        tema.closeCursor(s.st);
        for (const Named &th : themes) {
            line(th.name);
            // A theme's documents are collected and the cursor closed before their questions are
            // read. The one prepared statement can then be opened again for the next theme; the
            // question and answer statements are reused in the same way.
            QList<Named> docRows;
            bindInts(docs, {kPrintCode, th.code, th.level});
            docs.open(s.st, s.tra);
            while (docs.fetch(s.st))
                docRows.append({docs.getInt(0), docs.getInt(1), docs.getString(2)});
            docs.closeCursor(s.st);
            for (const Named &d : docRows) {
                struct Q {
                    int code, level;
                    QString text;
                };
                QList<Q> quests;
                bindInts(quest, {kPrintCode, th.code, th.level, d.code, d.level});
                quest.open(s.st, s.tra);
                while (quest.fetch(s.st))
                    quests.append({quest.getInt(0), quest.getInt(1), s.readText(quest, 2)});
                quest.closeCursor(s.st);
                for (const Q &q : quests) {
                    // The document's name is repeated above each of its questions, so a document
                    // without questions prints nothing. At the tiny size, 40 questions fall on 40
                    // of the 100 documents and the other 60 leave no line.
                    line(d.name);
                    line(QStringLiteral("Тестовое задание № ") + QString::number(q.code));
                    line(q.text);
                    bindInts(ans, {kPrintCode, q.code, q.level});
                    ans.open(s.st, s.tra);
                    while (ans.fetch(s.st))
                        line(QString::number(ans.getInt(0)) + QStringLiteral(". ") + s.readText(ans, 1));
                    ans.closeCursor(s.st);
                    ++result.rows;
                }
            }
        }
        c.endEditBlock();
    }
    s.commit();
    paintFirstPage(doc); // laid out down to its first page, as the preview shows it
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
    // The mid size changes the number of protocols and the printout but keeps 50 questions in each
    // protocol.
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
            // The generating connection lives in its own block and is closed before the first run,
            // because the delete runs copy the master as a file.
            fb::Database db;
            base.connect(&db);
            fb::Transaction tr(&db);
            const qint64 ns = bench::timeNanos([&] {
                fb::ScriptRunner(&db, &tr).run(fillScript(protocols, questions, printQuestions));
                // The script ends with its own commit, so the transaction may already be finished
                // here; it is committed only if it is still active.
                if (tr.isActive())
                    tr.commit();
            });
            bench::print(QStringLiteral("generated %1 protocols of %2 questions and one of %3 in %4 s")
                             .arg(protocols)
                             .arg(questions)
                             .arg(printQuestions)
                             .arg(ns / 1e9, 0, 'f', 1));
            db.disconnect();
        }

        dm = new Tdm(&program.app);
        dm->DB_Prot->setUser(account.userName());
        dm->DB_Prot->setPassword(account.password());
        QList<int> codes;
        // The list stops at the last small protocol, which keeps kPrintCode out of the deletes.
        for (int code = 1; code <= protocols; ++code)
            codes.append(code);

        bool same = true;
        bench::Comparison del;
        del.name =
            QStringLiteral("deleting %1 protocols of %2 questions in one transaction").arg(protocols).arg(questions);
        del.rowsText = QStringLiteral("protocols");
        del.layer = [&] { return layerDelete(master, copy, codes, account); };
        del.bare = [&] { return bareDelete(master, copy, codes, account); };
        settings.goal = 1.0 / 1.3; // rows per second: at most 1.3 times the time
        // compare stands before && so that it runs whatever the earlier result was; with the
        // operands swapped, a failed delete comparison would skip the printout.
        same = bench::compare(del, settings) && same;

        // The last delete run left this connection closed and set to the copy. The printout reads
        // the master, which the deletes have not touched.
        dm->DB_Prot->setConnectionString(master);
        dm->DB_Prot->connect();
        dm->choice.CurProtCode = kPrintCode;
        fmProtView = new TfmProtView(*dm, dm->choice);
        fmProtView->FullView = true;
        bare::Session bare(base.path, account.userName(), false);
        bench::Comparison print;
        print.name = QStringLiteral("printout of %1 questions to its first preview page").arg(printQuestions);
        print.rowsText = QStringLiteral("questions");
        print.layer = [] { return layerPrint(); };
        print.bare = [&] { return barePrint(bare); };
        settings.goal = 1.0 / 1.5;
        same = bench::compare(print, settings) && same;
        delete fmProtView;
        dm->DB_Prot->disconnect();
        // The exit code is 0 when both comparisons returned true and 1 when either did not; a bad
        // command line has already returned 2.
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
