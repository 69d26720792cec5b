// The start-up guard of the learning program with real processes holding the module ids: the
// content and testing modules are asked before the program's own id.
#include "ProgramGuard.h"

#include <QtTest>

// Runs the learning program as a real process while holder processes occupy module ids, and
// compares the outcome with the refusal expected for the row. The holders are released after each
// row, so no id carries over to the next.
class TestLearningGuard : public QObject {
    Q_OBJECT

private:
    testsupport::ProgramGuard m_guard{QStringLiteral(VELT_HOLDER_EXE), QStringLiteral(VELT_TEST_PLUGIN_DIR)};

private slots:
    void initTestCase() { QVERIFY(m_guard.isValid()); }
    void cleanup() { m_guard.releaseHolders(); }

    void start_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("refusal"); // empty: the program starts
        const QString content = QStringLiteral("Уже запущен Модуль управления контентом.\nВторой модуль запустить нельзя.");
        const QString testing = QStringLiteral("Уже запущен Модуль тестирования.\nВторой модуль запустить нельзя.");
        const QString learning = QStringLiteral("Уже запущен Модуль обучения.\nВторой модуль запустить нельзя.");
        QTest::newRow("content running") << QStringList{"VELT_K"} << content;
        QTest::newRow("testing running") << QStringList{"VELT_T"} << testing;
        QTest::newRow("a second learning program") << QStringList{"VELT_O"} << learning;
        // VELT_O is listed first, yet the testing text is expected: the program's order of asking
        // decides, not the order of the list.
        QTest::newRow("testing and learning: testing first") << QStringList{"VELT_O", "VELT_T"} << testing;
        // VELT_A does not block the start, hence the empty refusal.
        QTest::newRow("administration only: starts") << QStringList{"VELT_A"} << QString();
    }

    void start()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, refusal);
        // The ids must be occupied before the program starts, or it would find nothing to refuse.
        QVERIFY(m_guard.hold(held));
        testsupport::verifyGuardRun(m_guard.run(QStringLiteral(VELT_LEARNING_EXE)), refusal,
                                    QStringLiteral("ВЕЛТ - Модуль обучения"));
    }
};

QTEST_MAIN(TestLearningGuard)
#include "tst_learning_guard.moc"
