// The questions of a program as the program printout builds them (themes, their documents and
// questions through the form's report datasets, the report laid out, its first page shown in the
// preview and the whole exported to PDF), against the same rows read by plain queries, their text
// written line by line into a plain QTextDocument and printed by QPdfWriter, in the same run.
//
//   velt-bench-report [--size tiny|full] [--runs N]
//
// full: a program of 20,000 questions over 200 themes and 2,000 documents; tiny: 400 questions
// over 20 themes and 200 documents (a quick check that the benchmark still works).
#include "BenchMain.h"
#include "ContentBase.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/SharedState.h"
#include "content/ProgPrint.h"
#include "content/dmMain.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "report/ReportWriters.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The statements of the printout's datasets, read here without datasets.
const char *const kTema =
    "select t.TemaCode, t.TemaLevel, t.TemaName, count(*) as qCnt from QuestProg qp"
    " join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel"
    " join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel"
    " where qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel"
    " group by t.TemaLevel, t.TemaCode, t.TemaName order by t.TemaLevel, t.TemaCode";
const char *const kDoc =
    "select d.DocCode, d.DocLevel, d.DocName, count(*) as qCnt from TemaDoc td"
    " join Doc d on d.DocCode = td.DocCode and d.DocLevel = td.DocLevel"
    " join Quest q on q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel"
    "   and q.DocCode = td.DocCode and q.DocLevel = td.DocLevel"
    " join QuestProg qp on qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel"
    " where td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel and qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel"
    " group by d.DocLevel, d.DocCode, d.DocName order by d.DocLevel, d.DocCode";
const char *const kQuest =
    "select q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode, q.SysQuestLevel, q.SysQuestCode, q.QuestText from Quest q"
    " where q.TemaCode = :TemaCode and q.TemaLevel = :TemaLevel and q.DocCode = :DocCode and q.DocLevel = :DocLevel"
    "   and exists (select 1 from QuestProg qp where qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel"
    "     and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel)"
    " order by q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode";

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Rows and checksum of both sides: the question codes printed, in order.
void count(bench::RunResult &r, int sysQuestCode)
{
    ++r.rows;
    r.checksum = r.checksum * 31 + quint64(sysQuestCode);
}

int questionsOf(const report::Report &r, bench::RunResult &result)
{
    // The codes the report holds, read back from its text: what was printed, not what was read.
    const QString text = r.document()->toPlainText();
    int at = 0;
    const QString key = QStringLiteral("\tКод: ");
    while ((at = text.indexOf(key, at)) >= 0) {
        at += key.size();
        int end = at;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        count(result, text.mid(at, end - at).toInt());
    }
    return int(result.rows);
}

bench::RunResult layerRun(const QString &pdf)
{
    bench::RunResult result;
    QElapsedTimer t;
    t.start();
    std::unique_ptr<report::Report> r = fmProgPrint->rAllQuest();
    {
        report::ReportPreview preview(r.get());
        preview.show();
        // The first page painted on the screen.
        QWidget *page = preview.findChild<QWidget *>(QStringLiteral("pageView"));
        page->repaint();
        QCoreApplication::processEvents();
        if (!report::exportTo(*r, report::Format::Pdf, pdf))
            throw fb::ClientError(QStringLiteral("the PDF was not written"));
    }
    result.nanos = t.nsecsElapsed();
    questionsOf(*r, result);
    return result;
}

bench::RunResult bareRun(fb::Database &db, const QString &pdf)
{
    bench::RunResult result;
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    {
        fb::Transaction tr(&db);
        fb::Query tema(&tr, S(kTema));
        fb::Query docs(&tr, S(kDoc));
        fb::Query quest(&tr, S(kQuest));
        QTextCursor c(&doc);
        c.beginEditBlock();
        auto line = [&c](const QString &s) {
            c.insertText(s);
            c.insertBlock();
        };
        line(QStringLiteral("Список заданий по программе:"));
        tema.setParam(QStringLiteral("ProgCode"), 1);
        tema.setParam(QStringLiteral("ProgLevel"), bench::kLevel);
        tema.execute();
        struct Theme {
            QVariant code, level;
            QString name, count;
        };
        QList<Theme> themes;
        while (tema.next())
            themes.append({tema.value(0), tema.value(1), tema.toString(QStringLiteral("TemaName")),
                           tema.toString(QStringLiteral("qCnt"))});
        for (const Theme &th : themes) {
            line(QStringLiteral("по теме:\tКод: ") + th.code.toString() + QStringLiteral(";    Уровень: ") + th.level.toString());
            line(th.name);
            line(QStringLiteral("(Всего тестовых заданий: ") + th.count + QStringLiteral(" )"));
            docs.setParam(QStringLiteral("TemaCode"), th.code);
            docs.setParam(QStringLiteral("TemaLevel"), th.level);
            docs.setParam(QStringLiteral("ProgCode"), 1);
            docs.setParam(QStringLiteral("ProgLevel"), bench::kLevel);
            docs.execute();
            QList<QVariantList> docRows;
            while (docs.next())
                docRows.append({docs.value(0), docs.value(1), docs.value(2), docs.value(3)});
            for (const QVariantList &d : docRows) {
                line(QStringLiteral("по документу:\tКод: ") + d[0].toString() + QStringLiteral(";   Уровень:") + d[1].toString()
                     + QStringLiteral("\tЗаданий"));
                line(d[2].toString() + QStringLiteral("\t") + d[3].toString());
                quest.setParam(QStringLiteral("TemaCode"), th.code);
                quest.setParam(QStringLiteral("TemaLevel"), th.level);
                quest.setParam(QStringLiteral("DocCode"), d[0]);
                quest.setParam(QStringLiteral("DocLevel"), d[1]);
                quest.setParam(QStringLiteral("ProgCode"), 1);
                quest.setParam(QStringLiteral("ProgLevel"), bench::kLevel);
                quest.execute();
                while (quest.next()) {
                    line(QStringLiteral("Разд: ") + quest.value(0).toString() + QStringLiteral("\tГлава: ")
                         + quest.value(1).toString() + QStringLiteral("\tПар.: ") + quest.value(2).toString()
                         + QStringLiteral("\tВопр.: ") + quest.value(3).toString() + QStringLiteral("\tУр: ")
                         + quest.value(4).toString() + QStringLiteral("\tКод: ") + quest.value(5).toString());
                    line(quest.value(6).toString());
                    count(result, quest.value(5).toInt());
                }
            }
        }
        c.endEditBlock();
        tr.commit();
    }
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
    writer.setResolution(600);
    doc.print(&writer);
    result.nanos = t.nsecsElapsed();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-report [--size tiny|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Sizes s;
    s.name = QStringLiteral("full");
    s.themes = 200;
    s.docs = 2000;
    s.questions = 20000;
    s.programs = 1;
    s.programQuestions = 20000;
    bench::Settings &settings = program.settings;
    settings.goal = 1.0 / 1.5; // the harness compares rows per second: at most 1.5 times the time
    if (program.tiny) {
        s.name = QStringLiteral("tiny");
        s.themes = 20;
        s.docs = 200;
        s.questions = s.programQuestions = 400;
    }

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("bench.fdb"), bench::kLevel, bench::Writes::Forced);
        {
            fb::Database db;
            base.connect(&db);
            fb::Transaction tr(&db);
            const qint64 ns = bench::timeNanos([&] {
                const bench::Skeleton sk = bench::skeletonFor(s);
                bench::fillSkeleton(&tr, s, sk);
                std::vector<bench::QuestRow> quests;
                bench::makeQuestions(sk, 1, s.questions, 0, 0, 0, bench::kSeed, &quests, nullptr);
                bench::fillQuestions(&tr, s, quests, {});
                tr.commit();
            });
            bench::print(QStringLiteral("generated %1 questions, %2 themes, %3 documents in %4 s")
                             .arg(s.questions).arg(s.themes).arg(s.docs).arg(ns / 1e9, 0, 'f', 1));
        }

        bench::openContentBase(base, bench::kLevel);
        fmProgPrint = new TfmProgPrint;
        if (!dm->dstProg->locate(QStringLiteral("PROGCODE"), 1))
            throw fb::ClientError(QStringLiteral("the program is missing"));

        fb::Database bare;
        base.connect(&bare);

        const QString layerPdf = base.filePath(QStringLiteral("layer.pdf"));
        const QString barePdf = base.filePath(QStringLiteral("bare.pdf"));
        bench::Comparison c;
        c.name = QStringLiteral("rAllQuest: built, first page shown, exported to PDF");
        c.rowsText = QStringLiteral("questions");
        c.layer = [&] { return layerRun(layerPdf); };
        c.bare = [&] { return bareRun(bare, barePdf); };
        const bool same = bench::compare(c, settings);
        delete fmProgPrint;
        bare.disconnect();
        bench::closeContentBase();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
