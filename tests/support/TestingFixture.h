#pragma once

// The testing program's data module and main window as its start-up creates them, around three
// real bases made once per test program, in a process with a private configuration folder. The
// module INI file beside the test program is written for each case.

#include "DialogDriver.h"
#include "Rows.h"
#include "TempBase.h"

#include "app/Application.h"
#include "data/Dataset.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "testing/Main.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace testingtest {

inline void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QToolButton *nav(DataGrid *grid, const char *name)
{
    return grid->findChild<QToolButton *>(QString::fromLatin1(name));
}

inline int columnOf(DataGrid *grid, const QString &key)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).key() == key)
            return i;
    return -1;
}

// Types into a cell as a user does: a click on it, the first key, the rest into the cell's
// editor, Enter; an empty text clears the cell (F2 opens the editor).
inline bool typeCell(DataGrid *grid, int row, int column, const QString &text)
{
    QTableView *view = grid->view();
    const QModelIndex idx = view->model()->index(row, column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx).center());
    if (text.isEmpty())
        QTest::keyClick(view, Qt::Key_F2);
    else
        QTest::keyClick(view, text.at(0).toLatin1());
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("cellEditor"));
    if (!editor)
        return false;
    if (text.isEmpty())
        editor->clear();
    else
        QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}

inline void clickCellButton(DataGrid *grid, int row, const QString &key)
{
    const QRect r = grid->cellButtonRect(row, columnOf(grid, key), 0);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
}

class TestingFixture {
public:
    static QString title() { return QStringLiteral("ВЕЛТ - Модуль тестирования"); }

    bool setUp()
    {
        if (!m_config.isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        app::setTitle(title());
        m_btz = std::make_unique<testsupport::TempBase>(DbKind::BTZ, 1);
        m_person = std::make_unique<testsupport::TempBase>(DbKind::Person);
        m_prot = std::make_unique<testsupport::TempBase>(DbKind::Prot);
        return true;
    }

    QString settingsFile() const
    {
        return m_config.path() + QLatin1Char('/') + title() + QLatin1Char('/') + title() + QStringLiteral(".cfg");
    }
    static QString iniFile() { return QCoreApplication::applicationFilePath() + QStringLiteral(".INI"); }

    // The INI file naming the three bases, with extra lines; then the program's frame.
    void start(const QString &extra = QString())
    {
        QFile f(iniFile());
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[DB_BTZ]\nName=%1\n[DB_Pers]\nName=%2\n%3\n[DB_Prot]\nName=%4\n")
                    .arg(m_btz->path(), m_person->path(), extra, m_prot->path())
                    .toUtf8());
        f.close();
        dm = new Tdm;
        fmMain = new TfmMain;
    }

    void stop()
    {
        if (fmMain) {
            fmMain->close();
            delete fmMain;
        }
        delete dm;
        flushDeletes();
        QFile::remove(iniFile());
        QFile::remove(settingsFile());
    }

    const testsupport::TempBase &base(DbKind kind) const
    {
        return kind == DbKind::BTZ ? *m_btz : kind == DbKind::Person ? *m_person : *m_prot;
    }

    // A script on a connection of its own, committed.
    void run(DbKind kind, const QString &script) const
    {
        auto c = base(kind).connect();
        fb::ScriptRunner(&c->db, &c->tr).run(script);
        if (c->tr.isActive())
            c->tr.commit();
    }

    QStringList rows(DbKind kind, const QString &sql) const
    {
        auto c = base(kind).connect();
        fb::Query q(&c->tr, sql);
        q.execute();
        return testsupport::queryRows(q);
    }

private:
    QTemporaryDir m_config;
    std::unique_ptr<testsupport::TempBase> m_btz;
    std::unique_ptr<testsupport::TempBase> m_person;
    std::unique_ptr<testsupport::TempBase> m_prot;
};

} // namespace testingtest
