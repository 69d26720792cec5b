// The all-answers viewer beside a small picking form of the tests: it follows the form's
// current question through every type, hides what makes an answer right, and lives only while
// the box is ticked and the form is open.
#include "BtzFixture.h"

#include "content/quest/ViewAllAns.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace btztest;

namespace {

// Questions 1 to 6 of types 1, 2, 3, 4, 0 and 5, each with its answers.
const QString Seed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (1, 1, 'Документ', '');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 1, 1);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType)
  values (1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType)
  values (2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType)
  values (3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType)
  values (4, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType)
  values (5, 1, 1, 1, 1, 1, 1, 1, 1, 5, 0);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType)
  values (6, 1, 1, 1, 1, 1, 1, 1, 1, 6, 5);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (1, 1, 1, 'Да', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (1, 1, 2, 'Нет', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (2, 1, 2, 'Второе', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (2, 1, 1, 'Первое', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (3, 1, 1, 'У1', 1, 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (3, 1, 2, 'У2', 2, 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (3, 1, 3, 'А1', 1, 2);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsNumber, Prec) values (4, 1, 1, '', 0, 2.5, 0.5);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (5, 1, 1, 'Без типа', 0);
commit;
)");

// Stands for a form that picks questions: its choice, its question list and the "Все ответы" box.
class Opener : public QWidget {
public:
    Opener()
    {
        setWindowModality(Qt::ApplicationModal);
        quests.setTransaction(dm->IBTransaction1);
        quests.setSelectSql(
            QStringLiteral("select SysQuestCode, SysQuestLevel, QuestType from Quest order by SysQuestCode"));
        quests.setReadOnly(true);
        box = new QCheckBox(QStringLiteral("Все ответы"), this);
        box->setObjectName(QStringLiteral("cbAllAnsQuest"));
        (new QVBoxLayout(this))->addWidget(box);
        quests.open();
        followAllAnswers(dm->IBTransaction5, choice, box, &quests, this);
    }
    ContentChoice choice;
    Dataset quests;
    QCheckBox *box = nullptr;
};

QStringList texts(DataGrid *grid)
{
    return rowsOf(grid->dataset(), {QStringLiteral("ANSTEXT")});
}

// What the viewer shows: its title and the visible view's content.
QString shownBy(TfmViewAllAns *v)
{
    QString out = v->lbAllAnsTZ->text() + QLatin1Char(':');
    if (v->ehAllAnswer->isVisible())
        out += QStringLiteral("choice ") + texts(v->ehAllAnswer).join(QLatin1Char(','));
    if (v->ehAllAnsSequence->isVisible())
        out += QStringLiteral("sequence ") + texts(v->ehAllAnsSequence).join(QLatin1Char(','));
    if (v->pnlAllAnsEquivalent->isVisible())
        out += QStringLiteral("matching ") + texts(v->ehAllAnsAnsStatement).join(QLatin1Char(',')) + QLatin1Char('/')
               + texts(v->ehAllAnsAnsAssociative).join(QLatin1Char(','));
    if (v->pnlAllAnsNumber->isVisible())
        out += QStringLiteral("number ") + v->edAllAnsNumber->text() + QLatin1Char('~') + v->edAllAnsPrec->text();
    return out;
}

} // namespace

class TestViewAllAns : public QObject {
    Q_OBJECT

private:
    BtzFixture m_fx;

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void init()
    {
        m_fx.start(1, Seed);
        QVERIFY(m_fx.connect());
    }
    void cleanup()
    {
        delete fmViewAllAns.data();
        m_fx.stop();
    }

    void followsTheCurrentQuestion();
    void livesWithTheBoxAndTheOpener();
};

void TestViewAllAns::followsTheCurrentQuestion()
{
    Opener opener;
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener));
    QVERIFY(!fmViewAllAns);
    QTest::mouseClick(opener.box, Qt::LeftButton);
    QVERIFY(fmViewAllAns);
    TfmViewAllAns *v = fmViewAllAns;
    QCOMPARE(v->windowTitle(), QStringLiteral("Все варианты ответов"));
    QCOMPARE(v->minimumSize(), QSize(100, 100));
    QVERIFY(v->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(v->parentWidget(), &opener); // a window of the modal opener, so not blocked by it
    QVERIFY(!v->isModal());
    QVERIFY(v->isVisible());

    const QStringList expected = {
        "Множественный выбор:choice Да,Нет",
        "Восстановление последовательности:sequence Первое,Второе",
        "Установление соответствия:matching У1,У2/А1",
        "Ввод числового ответа:number 2,5~0,5",
        "Множественный выбор:choice Без типа", // type 0 is shown as a choice
        "Множественный выбор:choice ",         // type 5 leaves the view as it was, over its own (no) answers
    };
    for (int i = 0; i < expected.size(); ++i) {
        opener.quests.setRecNo(i + 1);
        QCOMPARE(fmViewAllAns.data(), v);
        QCOMPARE(shownBy(v), expected.at(i));
    }
    // What makes an answer right is there but not shown.
    for (auto [grid, key] :
         {std::pair{v->ehAllAnswer, "CORRECT"}, std::pair{v->ehAllAnsSequence, "ANSCODE"},
          std::pair{v->ehAllAnsAnsStatement, "CORRECT"}, std::pair{v->ehAllAnsAnsAssociative, "CORRECT"}})
        QVERIFY2(!grid->columnByKey(QString::fromLatin1(key))->isVisible(), qPrintable(grid->objectName()));
    QCOMPARE(v->pnlAllAnsNumber->findChildren<QLabel *>().at(1)->text(), QStringLiteral("Точность:"));
    QVERIFY(!v->edAllAnsNumber->isEnabled() && v->edAllAnsNumber->isReadOnly());
}

void TestViewAllAns::livesWithTheBoxAndTheOpener()
{
    auto *opener = new Opener;
    opener->show();
    QVERIFY(QTest::qWaitForWindowExposed(opener));
    QTest::mouseClick(opener->box, Qt::LeftButton);
    QVERIFY(fmViewAllAns);

    // Unticked: gone; ticked again: a new one at the current question.
    QTest::mouseClick(opener->box, Qt::LeftButton);
    flushDeletes();
    QVERIFY(!fmViewAllAns);
    opener->quests.setRecNo(2);
    QVERIFY(!fmViewAllAns); // the box is not ticked
    QTest::mouseClick(opener->box, Qt::LeftButton);
    QVERIFY(fmViewAllAns);
    QCOMPARE(opener->choice.CurSysQuestCode, 2);

    // Closed by its own button: the box stays ticked and the next question opens a new one.
    fmViewAllAns->close();
    flushDeletes();
    QVERIFY(!fmViewAllAns);
    QVERIFY(opener->box->isChecked());
    opener->quests.setRecNo(3);
    QVERIFY(fmViewAllAns);
    QCOMPARE(shownBy(fmViewAllAns).left(25), QStringLiteral("Установление соответствия"));

    // The opener closes: the viewer goes with it.
    opener->close();
    flushDeletes();
    QVERIFY(!fmViewAllAns);
    delete opener;
}

QTEST_MAIN(TestViewAllAns)
#include "tst_viewallans.moc"
