#pragma once

// The content program as its menu reaches the theme and document forms: a test-task base seeded
// by a script, the data module and main window, the base connected by the connection routine,
// and a small document library (a Cyrillic folder with a subfolder, a page beside it outside).

#include "DialogDriver.h"
#include "MainFixture.h"
#include "Rows.h"
#include "TempBase.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "widgets/DataGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantMap>

#include <memory>

namespace btztest {

inline QString iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information: return QStringLiteral("Information");
    case QMessageBox::Question: return QStringLiteral("Question");
    case QMessageBox::Warning: return QStringLiteral("Warning");
    case QMessageBox::Critical: return QStringLiteral("Critical");
    default: return QStringLiteral("NoIcon");
    }
}

// "caption|icon|text" of every window the driver answered.
inline QStringList shown(const testsupport::DialogDriver &driver)
{
    QStringList out;
    for (const auto &d : driver.seen())
        out << d.caption + QLatin1Char('|') + iconName(d.icon) + QLatin1Char('|') + d.text;
    return out;
}

inline QToolButton *nav(DataGrid *grid, const char *name)
{
    return grid->navigator()->findChild<QToolButton *>(QLatin1String(name));
}

inline int columnOf(DataGrid *grid, const QString &key)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).key().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Presses a cell button of a grid with the mouse.
inline void clickCellButton(DataGrid *grid, int row, const QString &columnKey, int button = 0)
{
    const QRect r = grid->cellButtonRect(row, columnOf(grid, columnKey), button);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
}

inline bool cellButtonEnabled(DataGrid *grid, int row, const QString &columnKey, int button = 0)
{
    const GridColumn::Button &b = grid->column(columnOf(grid, columnKey)).buttons().at(button);
    return !b.enabled || b.enabled(row);
}

// Rows of a dataset as "A|B|C" for the fields given.
inline QStringList rowsOf(Dataset *ds, const QStringList &fields)
{
    return testsupport::datasetRows(*ds, fields);
}

inline void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BtzFixture {
public:
    // Once per test program, before anything reads the configuration folder.
    bool setUp() { return m_main.setUp() && m_lib.isValid() && makeLibrary(); }

    // A new base at curLevel seeded by the script, the program's frame around it, connected.
    void start(int curLevel, const QString &seed)
    {
        QFile::remove(m_main.settingsFile());
        m_base = std::make_unique<testsupport::TempBase>(DbKind::BTZ, curLevel);
        run(seed);
        m_main.create();
        dm->DB_BTZ->setConnectionString(m_base->path());
        moduleState.LibraryDir = libraryDir();
        moduleState.LibraryKatalog = moduleState.LibraryDir + QStringLiteral("katalog.htm");
    }
    bool connect() { return fmMain->ConnectDB(DbKind::BTZ); }
    // The program ends and starts again on the same base and settings file, connected.
    bool restart()
    {
        m_main.destroy();
        flushDeletes();
        m_main.create();
        dm->DB_BTZ->setConnectionString(m_base->path());
        return connect();
    }
    void stop()
    {
        m_main.destroy();
        flushDeletes();
        m_base.reset();
    }

    // A script (isql syntax) on a connection of its own, committed.
    void run(const QString &script) const
    {
        auto c = m_base->connect();
        fb::ScriptRunner(&c->db, &c->tr).run(script);
        if (c->tr.isActive())
            c->tr.commit();
    }

    // Rows of a select as another connection sees them (committed work only), "A|B|C" each.
    QStringList rows(const QString &sql, const QVariantMap &params = {}) const
    {
        auto c = m_base->connect();
        fb::Query q(&c->tr, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.execute();
        return testsupport::queryRows(q);
    }

    QString settingsFile() const { return m_main.settingsFile(); }
    const testsupport::TempBase &base() const { return *m_base; }

    // The library folder (with its "/"), a file in it, and the folder around it.
    QString libraryDir() const { return m_root + QStringLiteral("/Библиотека/"); }
    QString libraryFile(const QString &relative) const { return libraryDir() + relative; }
    QString outsideFile() const { return m_root + QStringLiteral("/outside.htm"); }
    const QString &root() const { return m_root; }

private:
    static bool write(const QString &path, const QString &title)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        const QByteArray html = (QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><h1>") + title
                                 + QStringLiteral("</h1></body></html>"))
                                    .toUtf8();
        return f.open(QIODevice::WriteOnly) && f.write(html) == html.size();
    }

    bool makeLibrary()
    {
        m_root = QDir::cleanPath(m_lib.path());
        return write(libraryFile(QStringLiteral("katalog.htm")), QStringLiteral("Каталог"))
               && write(libraryFile(QStringLiteral("top.htm")), QStringLiteral("Документ в корне"))
               && write(libraryFile(QStringLiteral("Раздел/Документ.htm")), QStringLiteral("Документ в разделе"))
               && write(outsideFile(), QStringLiteral("Снаружи"));
    }

    MainFixture m_main;
    QTemporaryDir m_lib;
    QString m_root;
    std::unique_ptr<testsupport::TempBase> m_base;
};

} // namespace btztest
