// The test composer choosing a program of many themes and documents, until its first theme is
// shown, and a test from a template of that program, until the composer shows it; against the
// same statements through the bare client in the same run.
//
//   velt-bench-composer [--size tiny|mid|full|huge] [--runs N] [--base PATH] [--dump FILE]
//
// full: 500 themes of 20 documents, 10 questions each (100,000); tiny: 10 themes of 5
// documents, 4 questions each; huge: 40 themes of 25 documents, 1,000 questions each
// (1,000,000). Template 1 stores the first two documents of every other theme, the second in a
// group. --base opens an existing base instead (program 1, template 1); --dump writes what one of
// the two shows there (--screen: free, the default, or template) to FILE and ends.
#include "Bare.h"
#include "BenchMain.h"
#include "CompositionDump.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/compose/CompositionSql.h"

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
#include <cstdio>
#include <cstdlib>

namespace {

struct Size {
    int themes = 500;
    int docs = 20;      // per theme
    int questions = 10; // per document
};
Size size;

constexpr int kProg = 1;

// Every theme its own documents, every question in the program.
void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    fb::Query(&tr, QStringLiteral("insert into TestOpt (TestCode, TestName, TestType) values (1, 'Регламент', 1)"))
        .execute();
    fb::Query(&tr, QStringLiteral("insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode)"
                                  " values (1, 'Шаблон', 1, 1, 1)"))
        .execute();
    bench::ThemeGrid g(size.themes, size.docs, size.questions, {QStringLiteral("Программа")}, bench::everyQuestion);
    g.taskRow = [](int t, int j, int *questCnt, int *grp) {
        if (t % 2 == 0 || j > 2)
            return false;
        *questCnt = j == 1 ? 3 : 2;
        *grp = j == 1 ? 0 : 1;
        return true;
    };
    bench::fillThemeGrid(&tr, g);
    tr.commit();
}

// The composers' statement, as the bare side runs it on the base: the program's themes with the
// documents of each (any document for the composer's own load, those linked to the theme for a
// template).
QByteArray kDoc;
QByteArray kLinkedDocs;
const char *const kHeader = "Select t.ProgCode, t.ProgLevel, t.TestCode, p.ProgName from Task t, Programm p"
                            " where t.ProgCode=p.ProgCode AND t.ProgLevel= p.ProgLevel AND TaskCode= ?";
const char *const kRegulation = "Select * from TestOpt where TestCode= ?";
const char *const kStored =
    "Select t.TemaCode, t.TemaLevel, t.DocCode, t.DocLevel, t.QuestCnt, t.Grp from TaskList t where TaskCode= ?";

TfmLessons *composer;

// A test from template 1: loaded by the template list, shown by a composer of its own.
bench::RunResult templateRun(Tdm &dataModule, TfmLessons **shown)
{
    bench::RunResult r;
    dataModule.choice.CurProgCode = 0;
    dataModule.choice.CurThemes.clear();
    auto *list = new TfmTaskList(dataModule, dataModule.choice);
    QElapsedTimer t;
    t.start();
    const bool loaded = list->loadTemplate();
    if (loaded) {
        fmLessons->show();
        QCoreApplication::processEvents();
    }
    r.nanos = t.nsecsElapsed();
    if (!loaded)
        return {0, -1, 0};
    bench::addComposition(fmLessons->model().Themes(), r, true);
    if (shown) {
        *shown = fmLessons;
        return r;
    }
    fmLessons->close();
    list->close();
    delete list;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

bench::RunResult layerRun(Tdm &dataModule)
{
    bench::RunResult r;
    dataModule.choice.CurProgCode = kProg;
    dataModule.choice.CurProgLevel = 1;
    dataModule.choice.CurProgName = QStringLiteral("Программа");
    QElapsedTimer t;
    t.start();
    const bool loaded = composer->loadProgram();
    QCoreApplication::processEvents();
    r.nanos = t.nsecsElapsed();
    if (!loaded)
        return {0, -1, 0};
    bench::addComposition(composer->model().Themes(), r, false);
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
    bare::readComposition(st, att, tra, kDoc.constData(), kProg, r.checksum, r.rows);
    r.nanos = t.nsecsElapsed();
    tra->commit(&st);
    tra->release();
    bare::detach(st, att);
    return r;
}

// The statements of a test from template 1 as the template list and the composer run them: the
// template's header, its regulation, the themes, the documents of all themes and the stored rows.
bench::RunResult bareTemplateRun(const QString &path, const QString &user)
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
        while (header.fetch(st))
            header.getString(3);
        header.closeCursor(st);
        bare::Statement reg(st, att, tra, kRegulation);
        reg.setInt(0, 1);
        reg.open(st, tra);
        while (reg.fetch(st)) {
        }
        reg.closeCursor(st);
        bare::readComposition(st, att, tra, kLinkedDocs.constData(), kProg, r.checksum, r.rows);
        bare::Statement stored(st, att, tra, kStored);
        stored.setInt(0, 1);
        stored.open(st, tra);
        while (stored.fetch(st)) {
            r.checksum += quint64(stored.getInt(4)) * 3;
            ++r.rows;
        }
        stored.closeCursor(st);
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
    bench::Program<QApplication> program(
        argc, argv,
        "velt-bench-composer [--size tiny|mid|full|huge] [--runs N] [--base PATH] [--dump FILE [--screen free|template]]",
        {}, true);
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny)
        size = Size{10, 5, 4};
    else if (program.mid)
        size = Size{125, 20, 10};
    else if (program.growth.huge)
        size = Size{40, 25, 1000};
    const bench::Growth &growth = program.growth;

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("composer.fdb"), 1);
        moduleState.FormSettingsFile = base.filePath(QStringLiteral("bench.cfg"));
        Tdm dataModule;
        const QString path = growth.base.isEmpty() ? base.path : growth.base;
        base.connect(dataModule.DB_BTZ, path);
        if (growth.base.isEmpty()) {
            const qint64 made = bench::timeNanos([&] { generate(*dataModule.DB_BTZ); });
            bench::print(QStringLiteral("generated %1 themes of %2 documents, %3 questions in %4 ms")
                             .arg(size.themes)
                             .arg(size.docs)
                             .arg(size.themes * size.docs * size.questions)
                             .arg(made / 1e6, 0, 'f', 1));
        }
        const qint64 baseRows = bench::questionsIn(*dataModule.DB_BTZ);
        kDoc = bench::compositionText(composition::Docs::Any);
        kLinkedDocs = bench::compositionText(composition::Docs::LinkedToTheme);

        if (!growth.dump.isEmpty()) {
            if (growth.screen == QLatin1String("template")) {
                TfmLessons *shown = nullptr;
                const bench::RunResult r = templateRun(dataModule, &shown);
                bench::print(QStringLiteral("test from a template shown in %1 ms over %2 questions")
                                 .arg(r.nanos / 1e6, 0, 'f', 1)
                                 .arg(baseRows));
                if (shown)
                    bench::dumpComposition(shown->model().Themes(), growth.dump);
            } else {
                dataModule.choice.CurTestCode = 0;
                dataModule.choice.CurPersCode = 0;
                dataModule.choice.CurProgCode = 0;
                composer = new TfmLessons(dataModule, dataModule.choice);
                composer->show();
                QCoreApplication::processEvents();
                const bench::RunResult r = layerRun(dataModule);
                bench::print(
                    QStringLiteral("test composer: program loaded to its first theme in %1 ms over %2 questions")
                        .arg(r.nanos / 1e6, 0, 'f', 1)
                        .arg(baseRows));
                bench::dumpComposition(composer->model().Themes(), growth.dump);
            }
            std::fflush(stdout);
            std::_Exit(0); // the forms and the connection go with the process
        }

        // The composer in free mode, shown; each run chooses the program anew.
        dataModule.choice.CurTestCode = 0;
        dataModule.choice.CurPersCode = 0;
        dataModule.choice.CurProgCode = 0;
        composer = new TfmLessons(dataModule, dataModule.choice);
        composer->show();
        QCoreApplication::processEvents();

        // Throughputs are compared: at most 1.2 times the bare time is a ratio of at least 1 / 1.2.
        settings.goal = 1.0 / 1.2;
        bench::print(QStringLiteral("goal: ours in at most 1.2 times the bare time (throughput ratio >= 0.83)"));
        bench::Comparison load;
        load.name = QStringLiteral("test composer: a program chosen, to the first theme shown");
        load.rowsText = QStringLiteral("themes and documents");
        load.layer = [&dataModule] { return layerRun(dataModule); };
        load.bare = [&] { return bareRun(path, base.user()); };
        load.baseRows = baseRows;
        const bool same = bench::compare(load, settings);

        bench::Comparison tpl;
        tpl.name = QStringLiteral("test from a template: loaded, to the composer shown");
        tpl.rowsText = QStringLiteral("themes, documents and stored rows");
        tpl.layer = [&dataModule] { return templateRun(dataModule, nullptr); };
        tpl.bare = [&] { return bareTemplateRun(path, base.user()); };
        tpl.baseRows = baseRows;
        const bool tplSame = bench::compare(tpl, settings);

        composer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dataModule.DB_BTZ->disconnect();
        return same && tplSame ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
