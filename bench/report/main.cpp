// The questions of a program as the program printout builds them (themes, their documents and
// questions through the form's report datasets, the report's first page shown in the preview and
// the whole exported to PDF; then once more up to the first page only), against the same
// statements through the client's object API, their text written line by line into a plain
// QTextDocument and printed by QPdfWriter (or its first page painted), in the same run.
//
//   velt-bench-report [--size tiny|mid|full] [--runs N]
//
// full: a program of 20,000 questions over 200 themes and 2,000 documents; tiny: 400 questions
// over 20 themes and 200 documents (a quick check that the benchmark still works).
#include "Bare.h"
#include "BenchMain.h"
#include "ContentBase.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/print/ProgPrint.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "report/ReportWriters.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The statements of the printout's datasets, read here through the object API.
// Parameters: the program.
const char *const kTema = "select t.TemaCode, t.TemaLevel, t.TemaName, count(*) as qCnt from QuestProg qp"
                          " join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel"
                          " join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel"
                          " where qp.ProgCode = ? and qp.ProgLevel = ?"
                          " group by t.TemaLevel, t.TemaCode, t.TemaName order by t.TemaLevel, t.TemaCode";
// Parameters: theme, program.
const char *const kDoc = "select d.DocCode, d.DocLevel, d.DocName, count(*) as qCnt from TemaDoc td"
                         " join Doc d on d.DocCode = td.DocCode and d.DocLevel = td.DocLevel"
                         " join Quest q on q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel"
                         "   and q.DocCode = td.DocCode and q.DocLevel = td.DocLevel"
                         " where td.TemaCode = ? and td.TemaLevel = ?"
                         "   and exists (select 1 from QuestProg qp where qp.ProgCode = ? and qp.ProgLevel = ?"
                         "     and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel)"
                         " group by d.DocLevel, d.DocCode, d.DocName order by d.DocLevel, d.DocCode";
// Parameters: theme, document, program.
const char *const kQuest =
    "select q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode, q.SysQuestLevel, q.SysQuestCode, q.QuestText from Quest q"
    " where q.TemaCode = ? and q.TemaLevel = ? and q.DocCode = ? and q.DocLevel = ?"
    "   and exists (select 1 from QuestProg qp where qp.ProgCode = ? and qp.ProgLevel = ?"
    "     and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel)"
    " order by q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode";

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

// pdf empty: up to the first page shown in the preview only.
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
        if (!pdf.isEmpty() && !report::exportTo(*r, report::Format::Pdf, pdf))
            throw fb::ClientError(QStringLiteral("the PDF was not written"));
    }
    result.nanos = t.nsecsElapsed();
    questionsOf(*r, result);
    return result;
}

// The first page of a document painted as the preview paints it at 96 dpi: the layout goes
// down to the page and no further.
void paintFirstPage(QTextDocument &doc)
{
    QImage image(doc.pageSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(QPointF(0, 0), doc.pageSize());
    doc.documentLayout()->draw(&painter, ctx);
}

void bind(bare::Statement &s, std::initializer_list<int> values)
{
    unsigned i = 0;
    for (int v : values)
        s.setInt(i++, v);
}

// pdf empty: up to the first page painted only.
bench::RunResult bareRun(bare::Session &s, const QString &pdf)
{
    bench::RunResult result;
    s.start();
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    {
        bare::Statement tema(s.st, s.att, s.tra, kTema);
        bare::Statement docs(s.st, s.att, s.tra, kDoc);
        bare::Statement quest(s.st, s.att, s.tra, kQuest);
        QTextCursor c(&doc);
        c.beginEditBlock();
        auto line = [&c](const QString &text) {
            c.insertText(text);
            c.insertBlock();
        };
        const QString n = QStringLiteral("%1");
        line(QStringLiteral("Список заданий по программе:"));
        bind(tema, {1, bench::kLevel});
        tema.open(s.st, s.tra);
        struct Theme {
            int code, level;
            QString name;
            qint64 count;
        };
        QList<Theme> themes;
        while (tema.fetch(s.st))
            themes.append({tema.getInt(0), tema.getInt(1), tema.getString(2), tema.getInt(3)});
        tema.closeCursor(s.st);
        struct Doc {
            int code, level;
            QString name;
            qint64 count;
        };
        for (const Theme &th : themes) {
            line(QStringLiteral("по теме:\tКод: ") + n.arg(th.code) + QStringLiteral(";    Уровень: ")
                 + n.arg(th.level));
            line(th.name);
            line(QStringLiteral("(Всего тестовых заданий: ") + n.arg(th.count) + QStringLiteral(" )"));
            bind(docs, {th.code, th.level, 1, bench::kLevel});
            docs.open(s.st, s.tra);
            QList<Doc> docRows;
            while (docs.fetch(s.st))
                docRows.append({docs.getInt(0), docs.getInt(1), docs.getString(2), docs.getInt(3)});
            docs.closeCursor(s.st);
            for (const Doc &d : docRows) {
                line(QStringLiteral("по документу:\tКод: ") + n.arg(d.code) + QStringLiteral(";   Уровень:")
                     + n.arg(d.level) + QStringLiteral("\tЗаданий"));
                line(d.name + QStringLiteral("\t") + n.arg(d.count));
                bind(quest, {th.code, th.level, d.code, d.level, 1, bench::kLevel});
                quest.open(s.st, s.tra);
                while (quest.fetch(s.st)) {
                    line(QStringLiteral("Разд: ") + n.arg(quest.getInt(0)) + QStringLiteral("\tГлава: ")
                         + n.arg(quest.getInt(1)) + QStringLiteral("\tПар.: ") + n.arg(quest.getInt(2))
                         + QStringLiteral("\tВопр.: ") + n.arg(quest.getInt(3)) + QStringLiteral("\tУр: ")
                         + n.arg(quest.getInt(4)) + QStringLiteral("\tКод: ") + n.arg(quest.getInt(5)));
                    line(s.readText(quest, 6));
                    count(result, quest.getInt(5));
                }
                quest.closeCursor(s.st);
            }
        }
        c.endEditBlock();
    }
    s.commit();
    if (pdf.isEmpty()) {
        doc.setPageSize(report::Report().pageSizeUnits());
        paintFirstPage(doc);
    } else {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        report::setUpPdf(writer, QString());
        doc.print(&writer);
    }
    result.nanos = t.nsecsElapsed();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-report [--size tiny|mid|full] [--runs N]");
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
    } else if (program.mid) {
        s.name = QStringLiteral("mid");
        s.themes = 50;
        s.docs = 500;
        s.questions = s.programQuestions = 5000;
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
                             .arg(s.questions)
                             .arg(s.themes)
                             .arg(s.docs)
                             .arg(ns / 1e9, 0, 'f', 1));
        }

        bench::openContentBase(base, bench::kLevel);
        fmProgPrint = new TfmProgPrint(*dm);
        if (!dm->dstProg->locate(QStringLiteral("PROGCODE"), 1))
            throw fb::ClientError(QStringLiteral("the program is missing"));

        bare::Session bare(base.path, base.user(), false);

        const QString layerPdf = base.filePath(QStringLiteral("layer.pdf"));
        const QString barePdf = base.filePath(QStringLiteral("bare.pdf"));
        bench::Comparison c;
        c.name = QStringLiteral("rAllQuest: built, first page shown, exported to PDF");
        c.rowsText = QStringLiteral("questions");
        c.layer = [&] { return layerRun(layerPdf); };
        c.bare = [&] { return bareRun(bare, barePdf); };
        bool same = bench::compare(c, settings);
        bench::Comparison first;
        first.name = QStringLiteral("rAllQuest: built and its first page shown");
        first.rowsText = QStringLiteral("questions");
        first.layer = [&] { return layerRun(QString()); };
        first.bare = [&] { return bareRun(bare, QString()); };
        same = bench::compare(first, settings) && same;
        delete fmProgPrint;
        bench::closeContentBase();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
