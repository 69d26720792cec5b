// A ticket set printed as the composer prints it (the report built from the set's tickets and
// their questions, its first page shown in the preview and the whole exported to PDF), against
// the same rows read by one plain query, written line by line into a plain QTextDocument and
// printed by QPdfWriter, in the same run.
//
//   velt-bench-tickets [--size tiny|mid|full] [--runs N]
//
// full: 200 tickets of 30 questions over 6,000 questions; tiny: 10 tickets of 5 questions.
#include "BenchMain.h"
#include "ContentBase.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/tickets/QCard.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "report/ReportWriters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// These are the full-size values. main may lower them before fillSet reads them: mid divides
// tickets by 4 and keeps 30 per ticket, so 50 × 30 = 1,500, as many as the questions it generates.
int tickets = 200;
int perTicket = 30;

// bareRun reads these columns by position, so a column added or moved here shifts its q.value()
// numbers. Ordering by QCardCode first keeps the rows of one ticket together, which its ticket
// headings rely on. The inner joins drop a question whose theme or document row is absent, and
// that would lower the row count.
const char *const kRows =
    "select l.QCardCode, t.TemaName, d.DocName, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, q.SysQuestCode,"
    " q.SysQuestLevel, q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode, q.QuestText from QCardList l"
    " join Quest q on q.SysQuestCode = l.SysQuestCode and q.SysQuestLevel = l.SysQuestLevel"
    " join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel"
    " join Doc d on d.DocCode = q.DocCode and d.DocLevel = q.DocLevel"
    " where l.QCardSetCode = 1 order by l.QCardCode, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel";

// The same sum on both sides whatever the order of questions of one document.
void count(bench::RunResult &r, int sysQuestCode)
{
    ++r.rows;
    r.checksum += quint64(sysQuestCode);
}

// Takes the question codes from the text of the finished document, so the checksum covers what was
// put on paper rather than what was queried. The label has to match the report's wording to the
// letter, otherwise nothing is counted. From "17/1" after the label it takes 17, stopping at the
// first character that is not a digit.
void printedQuestions(const report::Report &r, bench::RunResult &result)
{
    const QString text = r.document()->toPlainText();
    const QString key = QStringLiteral("Код задания/ур:");
    int at = 0;
    while ((at = text.indexOf(key, at)) >= 0) {
        // Stepping past the label keeps the next indexOf from finding the same one again.
        at += key.size();
        int end = at;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        // A label with no digits after it still counts as a row, with code 0.
        count(result, text.mid(at, end - at).toInt());
    }
}

// Expects questions above zero, since it is a divisor below, and question codes running from 1 to
// that number. It commits a transaction of its own.
void fillSet(fb::Database &db, int questions)
{
    fb::Transaction tr(&db);
    fb::Query(&tr, QStringLiteral("insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel)"
                                  " values (1, 'Комплект', 1, %1)")
                       .arg(bench::kLevel))
        .execute();
    fb::Query card(&tr, QStringLiteral("insert into QCard (QCardSetCode, QCardCode) values (1, :c)"));
    fb::Query row(&tr, QStringLiteral("insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel)"
                                      " values (1, :c, :q, %1)")
                           .arg(bench::kLevel));
    for (int c = 1; c <= tickets; ++c) {
        card.setParam(QStringLiteral("c"), c);
        card.execute();
        for (int k = 0; k < perTicket; ++k) {
            row.setParam(QStringLiteral("c"), c);
            // Deals the questions out in sequence. With 30 per ticket and 6,000 questions, ticket
            // 2 starts at 30 % 6000 + 1 = 31 and ticket 200 ends at 5999 + 1 = 6000; a larger set
            // would start again from 1.
            row.setParam(QStringLiteral("q"), ((c - 1) * perTicket + k) % questions + 1);
            row.execute();
        }
    }
    tr.commit();
}

// The clock covers building the report, showing it and exporting it; reading the codes back from
// the text comes after it stops.
bench::RunResult layerRun(TfmQCard *f, const QString &pdf)
{
    bench::RunResult result;
    QElapsedTimer t;
    t.start();
    // The report stays owned here while the preview works on a bare pointer to it, so the inner
    // block destroys the preview first.
    std::unique_ptr<report::Report> r = f->rProt();
    {
        report::ReportPreview preview(r.get());
        preview.show();
        // Found by object name, so renaming that widget must be followed here.
        QWidget *page = preview.findChild<QWidget *>(QStringLiteral("pageView"));
        // repaint() paints at once, where update() would only queue the painting; the events still
        // pending are handled next.
        page->repaint();
        QCoreApplication::processEvents();
        if (!report::exportTo(*r, report::Format::Pdf, pdf))
            throw fb::ClientError(QStringLiteral("the PDF was not written"));
    }
    result.nanos = t.nsecsElapsed();
    printedQuestions(*r, result);
    return result;
}

// The connection is opened by the caller and kept between runs, so connecting is not in the time.
bench::RunResult bareRun(fb::Database &db, const QString &pdf)
{
    bench::RunResult result;
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    // Otherwise each insertion would also be recorded for undo.
    doc.setUndoRedoEnabled(false);
    {
        fb::Transaction tr(&db);
        fb::Query q(&tr, QString::fromUtf8(kRows));
        QTextCursor c(&doc);
        // Groups all insertions into one edit, so the document handles the change once, at
        // endEditBlock, and not after every line.
        c.beginEditBlock();
        auto line = [&c](const QString &s) {
            c.insertText(s);
            c.insertBlock();
        };
        line(QStringLiteral("КОМПЛЕКТ БИЛЕТОВ"));
        line(QStringLiteral("Название:\tКомплект"));
        q.execute();
        int ticket = 0, n = 0;
        while (q.next()) {
            // Ticket codes start at 1, so the initial 0 makes the first row print a heading too.
            // The question number restarts with each ticket.
            if (q.value(0).toInt() != ticket) {
                ticket = q.value(0).toInt();
                n = 0;
                line(QStringLiteral("БИЛЕТ № ") + QString::number(ticket));
            }
            line(QStringLiteral("Тема:\t") + q.value(1).toString());
            line(QStringLiteral("Документ:\t") + q.value(2).toString());
            line(QStringLiteral("ТЕСТОВОЕ  ЗАДАНИЕ № ") + QString::number(++n));
            line(QStringLiteral("Тема/ур: ") + q.value(3).toString() + QLatin1Char('/') + q.value(4).toString()
                 + QStringLiteral("        Документ/ур:") + q.value(5).toString() + QLatin1Char('/')
                 + q.value(6).toString() + QStringLiteral("        Раздел:") + q.value(9).toString()
                 + QStringLiteral("        Глава:") + q.value(10).toString() + QStringLiteral("        Параграф:")
                 + q.value(11).toString() + QStringLiteral("        №:") + q.value(12).toString()
                 + QStringLiteral("                Код задания/ур:") + q.value(7).toString() + QLatin1Char('/')
                 + q.value(8).toString());
            line(q.value(13).toString());
            // Counts the SysQuestCode written in the line above, the same number printedQuestions
            // picks out of the report.
            count(result, q.value(7).toInt());
        }
        c.endEditBlock();
        tr.commit();
    }
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    report::setUpPdf(writer, QString());
    // Pages are laid out and drawn in this call, so it belongs inside the timed part.
    doc.print(&writer);
    result.nanos = t.nsecsElapsed();
    return result;
}

} // namespace

// Fills a fresh base over a temporary connection, then opens the content module on it and compares
// the two sides. The exit code is 2 for unusable arguments, 0 when compare returns true and 1 when
// it returns false.
int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-tickets [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Sizes s;
    s.name = QStringLiteral("full");
    s.themes = 60;
    s.docs = 600;
    s.questions = 6000;
    s.programs = 1;
    bench::Settings &settings = program.settings;
    // A bare run of 2 s thus allows 3 s here, a ratio of about 0.67.
    settings.goal = 1.0 / 1.5; // the harness compares rows per second: at most 1.5 times the time
    if (program.tiny) {
        s.name = QStringLiteral("tiny");
        s.themes = 5;
        s.docs = 20;
        s.questions = 100;
        tickets = 10;
        perTicket = 5;
    } else if (program.mid) {
        s.name = QStringLiteral("mid");
        s.themes = 15;
        s.docs = 150;
        s.questions = 1500;
        tickets /= 4;
    }

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("bench.fdb"), bench::kLevel, bench::Writes::Forced);
        {
            fb::Database db;
            base.connect(&db);
            const qint64 ns = bench::timeNanos([&] {
                fb::Transaction tr(&db);
                const bench::Skeleton sk = bench::skeletonFor(s);
                bench::fillSkeleton(&tr, s, sk);
                std::vector<bench::QuestRow> quests;
                bench::makeQuestions(sk, 1, s.questions, 0, 0, 0, bench::kSeed, &quests, nullptr);
                bench::fillQuestions(&tr, s, quests, {});
                // Must come before fillSet, whose separate transaction would not see uncommitted
                // questions.
                tr.commit();
                fillSet(db, s.questions);
            });
            bench::print(QStringLiteral("generated %1 questions and %2 tickets of %3 in %4 s")
                             .arg(s.questions)
                             .arg(tickets)
                             .arg(perTicket)
                             .arg(ns / 1e9, 0, 'f', 1));
        }

        bench::openContentBase(base, bench::kLevel);
        // Set 1 of program 1 is what fillSet inserted; the choice is filled in before the form
        // that receives it is built.
        dm->choice.CurQCardSetCode = 1;
        dm->choice.CurProgCode = 1;
        dm->choice.CurProgLevel = bench::kLevel;
        dm->choice.EditMode = 0;
        auto *f = new TfmQCard(*dm, dm->choice, QString(), QStringLiteral("Комплект"));

        // The bare side gets its own connection, apart from the one the content module uses.
        fb::Database bare;
        base.connect(&bare);

        const QString layerPdf = base.filePath(QStringLiteral("layer.pdf"));
        const QString barePdf = base.filePath(QStringLiteral("bare.pdf"));
        bench::Comparison c;
        c.name = QStringLiteral("rProt: built, first page shown, exported to PDF");
        c.rowsText = QStringLiteral("questions");
        c.layer = [&] { return layerRun(f, layerPdf); };
        c.bare = [&] { return bareRun(bare, barePdf); };
        const bool same = bench::compare(c, settings);
        // The form was built on the data module, so it goes before the content base is closed.
        delete f;
        bare.disconnect();
        bench::closeContentBase();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
