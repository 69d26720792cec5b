// The search dialog and the about box.
#include "DialogDriver.h"
#include "common/frame/About.h"
#include "content/Find.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using testsupport::DialogDriver;

// Exercises the two dialogs directly, without a server or a base. The search dialog hands its
// result to callers through the global FindStr: constructing the dialog empties it, a confirmed
// non-empty search fills it, and every other way out leaves it empty. The cases check that string
// together with visibility and the dialog result, first on local objects and then through the
// global fmFind pointer. The about box is only built and its texts, fonts and size compared.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void findLooks()
    {
        // A non-empty value beforehand, since otherwise the clearing could not be told from a
        // string that was empty all along.
        FindStr = QStringLiteral("from the last search");
        TfmFind f;
        QCOMPARE(FindStr, QString()); // creating the dialog clears it
        QCOMPARE(f.windowTitle(), QStringLiteral("Поиск"));
        QCOMPARE(f.size(), QSize(230, 150));
        // Equal limits mean the user cannot resize the window.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QCOMPARE(f.findChild<QLabel *>(QStringLiteral("stCode"))->text(), QStringLiteral("Введите строку поиска:"));
        QCOMPARE(f.bFind->text(), QStringLiteral("Найти"));
        QCOMPARE(f.bFind->toolTip(), QStringLiteral("Выполнить поиск"));
        QCOMPARE(f.bCancel->text(), QStringLiteral("Отмена"));
        QCOMPARE(f.bCancel->toolTip(), QStringLiteral("Отменить поиск"));
        // The edit found by object name must be the very object the member points to, not just one
        // with the same text.
        QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("edCode")), f.edCode);
    }

    // Each row: text typed, then the way out; whether the dialog closed and what FindStr holds.
    void findProtocol_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("findStr");
        QTest::newRow("Найти with text") << "ЛЭП 110"
                                         << "bFind" << true << "ЛЭП 110";
        // A refused search must leave the dialog open and FindStr empty, which tells it apart from
        // the cancelling rows, where the string is empty too but the dialog closes.
        QTest::newRow("Найти with an empty edit stays open") << ""
                                                             << "bFind" << false << "";
        QTest::newRow("Enter with text") << "опора"
                                         << "enter" << true << "опора";
        QTest::newRow("Enter on the keypad with text") << "опора"
                                                       << "keypadEnter" << true << "опора";
        QTest::newRow("Enter with an empty edit stays open") << ""
                                                             << "enter" << false << "";
        QTest::newRow("Escape after typing") << "опора"
                                             << "escape" << true << "";
        QTest::newRow("Отмена after typing") << "опора"
                                             << "bCancel" << true << "";
        QTest::newRow("window closed after typing") << "опора"
                                                    << "close" << true << "";
    }

    void findProtocol()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(bool, closes);
        QFETCH(QString, findStr);
        TfmFind f;
        f.show();
        // Keys and clicks are sent only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.edCode->setFocus();
        f.edCode->insert(typed);
        // The last branch takes "close" and also any misspelt name, so a new way out needs its own
        // branch here.
        if (how == QLatin1String("bFind"))
            QTest::mouseClick(f.bFind, Qt::LeftButton);
        else if (how == QLatin1String("bCancel"))
            QTest::mouseClick(f.bCancel, Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(f.edCode, Qt::Key_Return);
        else if (how == QLatin1String("keypadEnter"))
            QTest::keyClick(f.edCode, Qt::Key_Enter, Qt::KeypadModifier);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(f.edCode, Qt::Key_Escape);
        else
            f.close();
        // The dialog was opened with show, not exec, so visibility is what tells whether it
        // closed.
        QCOMPARE(!f.isVisible(), closes);
        QCOMPARE(FindStr, findStr);
        // The expected result follows from the string: "опора" after Enter means Accepted, an
        // empty string after Escape means Rejected. A dialog still open has no result to judge.
        if (closes)
            QCOMPARE(f.result(), findStr.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
    }

    // Найти with an empty edit, then Escape: closed, nothing to search for.
    void emptyThenEscape()
    {
        TfmFind f;
        f.show();
        QTest::mouseClick(f.bFind, Qt::LeftButton);
        // The refused search must leave the dialog usable, so that Escape can still close it.
        QVERIFY(f.isVisible());
        QTest::keyClick(f.edCode, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        QCOMPARE(FindStr, QString());
    }

    // As its callers use it: created when fmFind is empty, shown modally, then freed.
    void findAsCallersUseIt()
    {
        DialogDriver driver;
        // Registered before exec, which blocks until the dialog closes; the click inside the
        // handler is what ends it. QVERIFY here returns from the lambda, not from the test.
        driver.handleNext([](QWidget *w) {
            auto *find = qobject_cast<TfmFind *>(w);
            QVERIFY(find);
            find->edCode->setText(QStringLiteral("трансформатор"));
            find->bFind->click();
        });
        QVERIFY(!fmFind);
        fmFind = new TfmFind;
        fmFind->exec();
        delete fmFind;
        // Nothing here resets the pointer, so deleting the dialog must itself make fmFind null;
        // callers rely on that to know when to create a new one.
        QVERIFY(!fmFind);
        // Read after the dialog is gone: the string must outlive it.
        QCOMPARE(FindStr, QStringLiteral("трансформатор"));
        QCOMPARE(driver.last().caption, QStringLiteral("Поиск"));
    }

    void about()
    {
        TfmAbout a(QStringLiteral("Модуль управления контентом"));
        QCOMPARE(a.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(a.size(), QSize(315, 285));
        QCOMPARE(a.minimumSize(), a.maximumSize());
        QCOMPARE(a.Label1->text(),
                 QStringLiteral("Программный комплекс для автоматизированного обучения и проверки знаний персонала"));
        QCOMPARE(a.Label2->text(), QStringLiteral("«ВЕЛТ-Ортива RZ»"));
        QCOMPARE(a.Label3->text(), QStringLiteral("Модуль управления контентом"));
        QVERIFY(a.Label2->font().bold() && a.Label3->font().bold() && !a.Label1->font().bold());
        // The version the build gives the program: four numbers.
        QVERIFY(a.lbVer->text().startsWith(QStringLiteral("  Версия: ")));
        const QString version = a.lbVer->text().mid(10);
        QCOMPARE(version, QStringLiteral(VELT_VERSION));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
