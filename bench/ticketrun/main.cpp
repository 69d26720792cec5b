// Testing from a template: the template chooser's "Выбрать" on a template of many rows for a
// program of many themes, until the composer is shown on its first theme; against the same
// statements through the bare client in the same run (the template header, its regulation, the
// theme query, one document query per theme, the stored rows, and the composer's theme list).
//
//   velt-bench-ticketrun [--size tiny|mid|full] [--runs N]
//
// full: 500 themes of 20 documents, 2 questions each, a template row for every document (10,000);
// tiny: 10 themes of 5 documents.
#include "Bare.h"
#include "BenchMain.h"
#include "CompositionDump.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/account/DbAccount.h"
#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "testing/composer/Lessons.h"
#include "testing/dmMain.h"
#include "testing/tickets/TaskList.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

int themes = 500;
int docsPerTheme = 20;
constexpr int kQuestions = 2; // per document

// Every theme its own documents, every question in program 1; template 1 stores every document,
// the first four of each theme in one group.
void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    fb::Query(&tr, QStringLiteral("insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName)"
                                  " values (1, 1, 1, 'Программа')"))
        .execute();
    fb::Query(&tr, QStringLiteral("insert into TestOpt (TestCode, TestName, TestType, TestTime, NextDate,"
                                  " ShowNextDate) values (1, 'Регламент', 1, 30, 3, 1)"))
        .execute();
    fb::Query(&tr, QStringLiteral("insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode)"
                                  " values (1, 'Шаблон', 1, 1, 1)"))
        .execute();
    bench::ThemeGrid g(themes, docsPerTheme, kQuestions, {}, bench::everyQuestion);
    // Every pair in the template: three questions from each of the first four documents of a
    // theme (group 1), one from each of the others.
    g.taskRow = [](int, int j, int *questCnt, int *grp) {
        *questCnt = j <= 4 ? 3 : 1;
        *grp = j <= 4 ? 1 : 0;
        return true;
    };
    bench::fillThemeGrid(&tr, g);
    tr.commit();
}

// The chooser's and the composer's statements, as the bare side runs them.
const char *const kHeader = "Select t.ProgCode, t.ProgLevel, t.TestCode, p.ProgName from Task t, Programm p"
                            " where t.ProgCode=p.ProgCode AND t.ProgLevel= p.ProgLevel AND TaskCode= ?";
const char *const kRegulation = "Select * from TestOpt where TestCode= ?";
const char *const kTema =
    "select t.TemaLevel, t.TemaCode, t.TemaName, COUNT(q.SYSQUESTCODE) as qCnt from Tema t, QUEST q"
    " where q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel AND"
    " EXISTS(Select * from QuestProg qp where q.SysQuestCode= qp.SysQuestCode AND q.SysQuestLevel= qp.SysQuestLevel"
    " AND qp.ProgCode= ? AND qp.ProgLevel= ?)"
    " GROUP BY t.TemaCode, t.TemaName, t.TemaLevel ORDER BY t.TemaLevel, t.TemaCode";
const char *const kDoc =
    "select d.DocLevel, d.DOCCODE, d.DocName, COUNT(q.SYSQUESTCODE) as qCnt from DOC d, QUEST q where"
    " EXISTS (Select * from TEMADOC td where td.DocCode= d.DocCode AND td.DocLevel= d.DocLevel"
    " AND td.TemaCode = ? AND td.TemaLevel= ?)"
    " AND q.DocCode= d.DocCode AND q.DocLevel= d.DocLevel AND q.TemaCode = ? AND q.TemaLevel = ? AND"
    " EXISTS (Select * from QuestProg qp where qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel"
    " AND qp.ProgCode= ? AND qp.ProgLevel= ?)"
    " GROUP BY d.DocLevel, d.DOCCODE, d.DocName ORDER BY d.DocLevel, d.DOCCODE";
const char *const kStored =
    "Select t.TemaCode, t.TemaLevel, t.DocCode, t.DocLevel, t.QuestCnt, t.Grp from TaskList t where TaskCode= ?";

void drop()
{
    if (fmTaskList)
        fmTaskList->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bench::RunResult layerRun(Tdm &dataModule)
{
    bench::RunResult r;
    auto *list = new TfmTaskList(dataModule, dataModule.choice);
    fmTaskList = list;
    QElapsedTimer t;
    t.start();
    if (!list->loadTemplate())
        return r;
    fmLessons->show();
    QCoreApplication::processEvents();
    r.nanos = t.nsecsElapsed();
    if (!fmLessons->ThemesLoaded)
        return r; // the composer did not show the template
    bench::addComposition(dataModule.choice.CurThemes, r, false);
    drop();
    return r;
}

bench::RunResult bareRun(const QString &path, const QString &user)
{
    bench::RunResult r;
    bare::Status st;
    Firebird::IAttachment *att = bare::attach(st, path, user);
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    QElapsedTimer t;
    t.start();
    {
        bare::Statement header(st, att, tra, kHeader);
        header.setInt(0, 1);
        header.open(st, tra);
        int prog = 0, level = 0, test = 0;
        while (header.fetch(st)) {
            prog = header.getInt(0);
            level = header.getInt(1);
            test = header.getInt(2);
        }
        header.closeCursor(st);
        bare::Statement regulation(st, att, tra, kRegulation);
        regulation.setInt(0, test);
        regulation.open(st, tra);
        while (regulation.fetch(st)) {
            unsigned len = 0;
            QString::fromLocal8Bit(regulation.getText(1, &len), int(len));
        }
        regulation.closeCursor(st);

        bare::Statement tema(st, att, tra, kTema);
        bare::Statement doc(st, att, tra, kDoc);
        QList<QPair<int, int>> list;
        tema.setInt(0, prog);
        tema.setInt(1, level);
        tema.open(st, tra);
        while (tema.fetch(st)) {
            unsigned len = 0;
            QString::fromLocal8Bit(tema.getText(2, &len), int(len));
            list.append({tema.getInt(1), tema.getInt(0)});
            r.checksum += quint64(tema.getInt(1));
            ++r.rows;
        }
        tema.closeCursor(st);
        for (const auto &th : list) {
            const int v[] = {th.first, th.second, th.first, th.second, prog, level};
            for (unsigned i = 0; i < 6; ++i)
                doc.setInt(i, v[i]);
            doc.open(st, tra);
            while (doc.fetch(st)) {
                unsigned len = 0;
                QString::fromLocal8Bit(doc.getText(2, &len), int(len));
                r.checksum += quint64(doc.getInt(1)) * 7 + quint64(doc.getInt(3));
                ++r.rows;
            }
            doc.closeCursor(st);
        }
        bare::Statement stored(st, att, tra, kStored);
        stored.setInt(0, 1);
        stored.open(st, tra);
        quint64 rows = 0;
        while (stored.fetch(st))
            rows += quint64(stored.getInt(4));
        stored.closeCursor(st);
        // The composer opens its own theme list.
        tema.open(st, tra);
        while (tema.fetch(st)) {
            unsigned len = 0;
            QString::fromLocal8Bit(tema.getText(2, &len), int(len));
        }
        tema.closeCursor(st);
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
    bench::Program<QApplication> program(argc, argv, "velt-bench-ticketrun [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny) {
        themes = 10;
        docsPerTheme = 5;
    } else if (program.mid) {
        themes /= 4;
    }

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("ticketrun.fdb"), 1);
        moduleState.FormSettingsFile = base.filePath(QStringLiteral("bench.cfg"));
        Tdm dataModule;
        base.connect(dataModule.DB_BTZ);
        generate(*dataModule.DB_BTZ);
        bench::print(QStringLiteral("%1 themes of %2 documents, a template of %3 rows")
                         .arg(themes)
                         .arg(docsPerTheme)
                         .arg(themes * docsPerTheme));

        settings.goal = 1.0 / 1.3;
        bench::print(QStringLiteral("goal: the load in at most 1.3 times the bare time (throughput ratio >= 0.77)"));
        bench::Comparison load;
        load.name = QStringLiteral("template loaded, composer shown");
        load.rowsText = QStringLiteral("themes and documents");
        load.layer = [&dataModule] { return layerRun(dataModule); };
        load.bare = [&] { return bareRun(base.path, base.user()); };
        const bool same = bench::compare(load, settings);

        dataModule.DB_BTZ->disconnect();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
