// The test runner moving through a test with bNext, each question shown and painted, against
// filling a plain table view with the same answer rows in the same run.
//
//   velt-bench-runner [--size tiny|mid|full] [--runs N]
//
// full: 200 choice questions of 10 answers each; tiny: 10 questions of 3 answers.
#include "BenchMain.h"
#include "Harness.h"

#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "testing/Testing.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

struct Size {
    int questions = 200;
    int answers = 10;
};
Size size;

QList<TQuestEl> makeTest()
{
    QList<TQuestEl> quests;
    for (int q = 1; q <= size.questions; ++q) {
        TQuestEl el;
        el.QuestType = 1;
        el.SysQuestCode = q;
        el.SysQuestLevel = 1;
        el.DocName = QStringLiteral("Документ %1").arg(q);
        el.QuestText = QStringLiteral("Вопрос %1: какой из ответов верен?").arg(q);
        for (int a = 1; a <= size.answers; ++a) {
            TAnsEl ans;
            ans.AnsNum = a;
            ans.AnsCode = a;
            ans.Correct = a == 1 ? 1 : 0;
            ans.AnsText = QStringLiteral("Ответ %1 на вопрос %2, одна строка текста").arg(a).arg(q);
            el.Answers.append(ans);
        }
        quests.append(el);
    }
    return quests;
}

// Shown rows of the grid on screen: their count and first number, as both sides see them.
quint64 seen(const QAbstractItemModel *m)
{
    return quint64(m->rowCount()) * 1000 + quint64(m->index(0, 0).data().toInt());
}

TfmTesting *runner;

bench::RunResult layerRun()
{
    bench::RunResult r;
    // Back to the first question, outside the timing.
    runner->bFirst->click();
    QCoreApplication::processEvents();
    QAbstractItemModel *model = runner->ehAnswer->view()->model();
    QElapsedTimer t;
    t.start();
    for (int q = 1; q < size.questions; ++q) {
        runner->bNext->click();
        QCoreApplication::processEvents();
        r.checksum += seen(model);
        r.rows += model->rowCount();
    }
    r.nanos = t.nsecsElapsed();
    return r;
}

// The same rows put into a standard item model under a plain table view of the same size, one
// question after the other, painted after each.
bench::RunResult plainRun(const QList<TQuestEl> &quests, QTableView *view, QStandardItemModel *model)
{
    bench::RunResult r;
    QElapsedTimer t;
    t.start();
    for (int q = 1; q < quests.size(); ++q) {
        model->removeRows(0, model->rowCount());
        for (const TAnsEl &a : quests.at(q).Answers) {
            auto *check = new QStandardItem;
            check->setCheckable(true);
            check->setCheckState(a.Selected ? Qt::Checked : Qt::Unchecked);
            model->appendRow({new QStandardItem(QString::number(a.AnsNum)), new QStandardItem(a.AnsText), check});
        }
        view->resizeRowsToContents();
        QCoreApplication::processEvents();
        r.checksum += seen(model);
        r.rows += model->rowCount();
    }
    r.nanos = t.nsecsElapsed();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-runner [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny)
        size = Size{10, 3};
    else if (program.mid)
        size = Size{50, 10};

    QTemporaryDir dir;
    moduleState.FormSettingsFile = dir.filePath(QStringLiteral("bench.cfg"));
    // The data module owns the choice the runner reads; no base is connected.
    Tdm dataModule;
    dataModule.choice.CurKeepQuest = false;
    dataModule.choice.CurShowAnsCnt = true;
    dataModule.choice.CurTestTime = 45;

    // The runner with a test as the draw leaves it; the moves read nothing from a base.
    const QList<TQuestEl> quests = makeTest();
    runner = new TfmTesting(dataModule, dataModule.choice);
    runner->cbPict->setChecked(false);
    // Drawn before it shows, so its activation draws nothing from the unconnected base.
    runner->QuestEls = quests;
    runner->DrawDone = true;
    runner->show();
    QCoreApplication::processEvents();
    runner->bLast->click(); // shows the last question and enables the way back
    QCoreApplication::processEvents();

    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Ответ"), QStringLiteral("Выбран?")});
    QTableView view;
    view.setModel(&model);
    view.resize(runner->ehAnswer->view()->size());
    view.show();
    QCoreApplication::processEvents();

    settings.goal = 1.0 / 1.5;
    bench::print(QStringLiteral("goal: ours in at most 1.5 times the plain view's time (throughput ratio >= 0.67)"));
    bench::Comparison moves;
    moves.name =
        QStringLiteral("test runner: bNext through %1 questions of %2 answers").arg(size.questions).arg(size.answers);
    moves.rowsText = QStringLiteral("answer rows shown");
    moves.layer = [] { return layerRun(); };
    moves.bare = [&] { return plainRun(quests, &view, &model); };
    const bool same = bench::compare(moves, settings);

    runner->TestRunning = false;
    runner->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return same ? 0 : 1;
}
