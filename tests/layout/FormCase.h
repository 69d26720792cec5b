#pragma once

// What the four programs' layout suites share: the bases seeded once, the program's INI file
// naming them, and the look at one shown window.

#include "DialogDriver.h"
#include "LayoutCheck.h"
#include "Seed.h"
#include "TempBase.h"

#include "app/Application.h"
#include "fb/ScriptRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace layoutcase {

inline void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void seed(const testsupport::TempBase &base, const QString &script)
{
    auto c = base.connect();
    fb::ScriptRunner(&c->db, &c->tr).run(script + QStringLiteral("\ncommit;\n"));
    if (c->tr.isActive())
        c->tr.commit();
}

// The three bases with their rows, a private configuration folder under the program's title, and
// the program's INI file beside the test naming the bases.
class Bases {
public:
    bool setUp(const QString &title)
    {
        if (!m_config.isValid() || !m_lib.isValid())
            return false;
        app::useFormFont();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        app::setTitle(title);
        m_title = title;
        btz = std::make_unique<testsupport::TempBase>(DbKind::BTZ, 2);
        person = std::make_unique<testsupport::TempBase>(DbKind::Person, 1);
        prot = std::make_unique<testsupport::TempBase>(DbKind::Prot, 1);
        seed(*btz, layoutseed::btz());
        seed(*person, layoutseed::person());
        seed(*prot, layoutseed::prot());
        QFile page(m_lib.filePath(QStringLiteral("top.htm")));
        if (!page.open(QIODevice::WriteOnly))
            return false;
        page.write("<html><body><h1 id=\"p1\">Документ</h1></body></html>");
        page.close();
        QFile::copy(m_lib.filePath(QStringLiteral("top.htm")), m_lib.filePath(QStringLiteral("katalog.htm")));
        QFile ini(iniFile());
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral(
                      "[DB_BTZ]\nName=%1\n[DB_Pers]\nName=%2\nPersEdit=1\n[DB_Prot]\nName=%3\n[Library]\nKatalog=%4\n")
                      .arg(btz->path(), person->path(), prot->path(), m_lib.filePath(QStringLiteral("katalog.htm")))
                      .toUtf8());
        return true;
    }

    void tearDown() { QFile::remove(iniFile()); }
    void forgetLayouts() const { QFile::remove(settingsFile()); }

    static QString iniFile() { return QCoreApplication::applicationFilePath() + QStringLiteral(".INI"); }
    QString settingsFile() const
    {
        return m_config.path() + QLatin1Char('/') + m_title + QLatin1Char('/') + m_title + QStringLiteral(".cfg");
    }

    std::unique_ptr<testsupport::TempBase> btz, person, prot;

private:
    QTemporaryDir m_config;
    QTemporaryDir m_lib;
    QString m_title;
};

// The shown window looked at: its PNG written, the problems found.
inline QStringList look(QWidget *w, const QString &program, QString name)
{
    if (!layoutcheck::showAndSettle(w))
        return {QStringLiteral("%1: not shown").arg(name)};
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    layoutcheck::savePng(w, program + QLatin1Char('_') + name);
    const QStringList found = layoutcheck::problems(w);
    if (found.isEmpty())
        return {};
    return {QStringLiteral("%1 at %2x%3:").arg(name).arg(w->width()).arg(w->height()),
            found.join(QStringLiteral("\n  "))};
}

// One session with a form before it is looked at: opened, shown, closed (it saves its layout)
// and deleted.
template <typename Open>
bool session(Open open)
{
    testsupport::DialogDriver driver;
    QPointer<QWidget> w = open();
    if (!w || !layoutcheck::showAndSettle(w))
        return false;
    w->close();
    flushDeletes();
    delete w.data();
    return true;
}

// Opens one form, looks at it, and closes and deletes it again; the problems found.
template <typename Open>
QStringList lookAtOpened(Open open, const char *program, const QString &form)
{
    testsupport::DialogDriver driver;
    QPointer<QWidget> w = open();
    const QStringList found = look(w, program, form);
    if (w) {
        w->close();
        flushDeletes();
        delete w.data();
    }
    return found;
}

} // namespace layoutcase
