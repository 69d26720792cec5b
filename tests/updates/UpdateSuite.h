#pragma once

// The update package suites' bases, scripts and driving of the accept.
#include "AdminFixture.h"
#include "TempBase.h"
#include "common/account/DbAccount.h"
#include "common/frame/SharedState.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/ViewMessage.h"
#include "dbadmin/updates/ChangeList.h"
#include "dbadmin/updates/UpdateAccept.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QDir>

#include <memory>

using testsupport::BaseConnection;
using testsupport::DialogDriver;
using testsupport::TempBase;

namespace updatetest {

inline std::unique_ptr<TempBase> base(int level, const QString &script)
{
    auto b = std::make_unique<TempBase>(DbKind::BTZ, level);
    if (!script.isEmpty()) {
        auto c = b->connect();
        runScript(c->db, c->tr, script);
    }
    return b;
}

inline QString quest(int code, int level, int tema, int doc, int qcode, const QString &text,
                     const QString &pict = QString())
{
    return QStringLiteral("INSERT INTO Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                          " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText, PictFile, PictBody)"
                          " VALUES (%1, %2, %3, 1, %4, 1, 0, 0, 0, %5, 1, '%6', '%7', X'0102');\n")
        .arg(code)
        .arg(level)
        .arg(tema)
        .arg(doc)
        .arg(qcode)
        .arg(text, pict);
}

// The receiving base at level 2: theme 2 and its questions go, question 2 moves to theme 1.
inline const QString Receiving =
    QStringLiteral("INSERT INTO Tema VALUES (1, 1, 'Тема');\n"
                   "INSERT INTO Tema VALUES (2, 1, 'Старая');\n"
                   "INSERT INTO Tema VALUES (5, 2, 'Своя');\n"
                   "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Документ', 'd.htm');\n"
                   "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n"
                   "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (2, 1, 1, 1);\n")
    + quest(1, 1, 1, 1, 5, "Один") + quest(2, 1, 2, 1, 1, "Два") + quest(3, 1, 2, 1, 3, "Три")
    + quest(1, 2, 2, 1, 1, "Свой") + quest(9, 1, 1, 1, 9, "Девять")
    + QStringLiteral(
        "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct) VALUES (1, 2, 1, 'старый', 0);\n"
        "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (7, 2, 1, 'Своя программа');\n"
        "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (8, 2, 2, 'Вторая');\n"
        "INSERT INTO QuestProg VALUES (7, 2, 2, 1);\n"
        "INSERT INTO QuestProg VALUES (7, 2, 3, 1);\n"
        "INSERT INTO QuestProg VALUES (8, 2, 3, 1);\n"
        "INSERT INTO QuestProg VALUES (7, 2, 9, 1);\n"
        "INSERT INTO TestOpt (TestCode, TestName, TestType) VALUES (1, 'Регламент', 1);\n");

inline const QString Package =
    QStringLiteral("INSERT INTO Tema VALUES (1, 1, 'Тема новая');\n"
                   "INSERT INTO Tema VALUES (3, 1, 'Новая');\n"
                   "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Документ', 'd.htm');\n"
                   "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (3, 1, 'Новый док', 'n.htm');\n"
                   "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n"
                   "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (3, 1, 3, 1);\n")
    + quest(1, 1, 1, 1, 5, "Один") + quest(2, 1, 1, 1, 2, "Два", "p.png") + quest(9, 1, 1, 1, 9, "Девять")
    + quest(10, 1, 1, 1, 5, "Десять") + quest(11, 1, 1, 1, 5, "Одиннадцать") + quest(12, 1, 3, 3, 1, "а\nб\nв")
    + QStringLiteral(
        "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct, AnsType, AnsNumber, Prec)"
        " VALUES (1, 2, 1, 'новый', 1, 2, 1.5, 0.1);\n");

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The administration program's main window for each test, and the accept driven through its
// dialogs as the user does.
class UpdateSuite : public QObject {
    Q_OBJECT

protected:
    AdminFixture m_fx;

    QAction *action(const QString &name) { return fmMain->findChild<QAction *>(name); }

    // Runs the accept of package into receiving with these answers; the boxes as caption|text.
    QStringList accept(const QString &receiving, const QString &package, const QString &list,
                       QMessageBox::StandardButton warning = QMessageBox::Yes)
    {
        dm->DB_BTZ->setConnectionString(receiving);
        DialogDriver driver;
        driver.pressNext(warning);
        if (warning == QMessageBox::Yes) {
            answerSaveDialog(driver, package);
            answerSaveDialog(driver, list);
        }
        action("nnAcceptUpdateBTZ")->trigger();
        QStringList out;
        for (const auto &d : driver.seen())
            if (d.className != QLatin1String("QFileDialog"))
                out << d.caption + QLatin1Char('|') + d.text;
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void init() { m_fx.create(); }
    void cleanup() { m_fx.destroy(); }
};

} // namespace updatetest
