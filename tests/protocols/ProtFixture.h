#pragma once

// The content program around a protocol base, seeded per case. The base refuses to delete the
// protocol row of protocol 9, so a deletion that includes it fails after its other deletes.

#include "DialogDriver.h"
#include "MainFixture.h"
#include "Rows.h"
#include "TempBase.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>

namespace prottest {

inline void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A Protocol row with the columns the forms show; the rest stay NULL.
struct Prot {
    int code;
    int testType = 1;
    double mark = 5;
    int showNextDate = 1;
    int flQCardSet = 1;
    double correct = 1;
    int questCnt = 0;
};

inline QString protocolRow(const Prot &p)
{
    return QStringLiteral(
               "insert into Protocol (ProtCode, CurDate, FIO, FirmName, PostName, ProgName, QCardName, flQCardSet,"
               " TestName, TestType, Correct, TestTime, ShowNextDate, NextDate, QuestCnt, Mark, TestInterval, Examiner)"
               " values (%1, '2024-03-05', 'Иванов <b>И.И.</b>', 'Завод', 'Мастер', 'Программа %1', 'Комплект/билет 3', %2,"
               " 'Регламент', %3, %4, 30, %5, '05.03.2025', %6, %7, '01:05:30', 'Петров П.П.\nСидоров С.С.');\n")
        .arg(p.code)
        .arg(p.flQCardSet)
        .arg(p.testType)
        .arg(p.correct)
        .arg(p.showNextDate)
        .arg(p.questCnt)
        .arg(p.mark, 0, 'g', 12);
}

class ProtFixture {
public:
    bool setUp()
    {
        if (!m_main.setUp())
            return false;
        m_prot = std::make_unique<testsupport::TempBase>(DbKind::Prot, 1);
        run(QStringLiteral(R"(
create exception E_PROTECTED 'Протокол защищён';
set term ^;
create trigger Protocol_Protect for Protocol before delete as
begin
  if (old.ProtCode = 9) then exception E_PROTECTED;
end^
set term ;^
commit;
)"));
        return true;
    }

    // Empties the base, seeds it and opens the program's frame with the base connected.
    bool start(const QString &seed)
    {
        QFile::remove(m_main.settingsFile());
        // One connection for all of it: each new one opens the base file again.
        auto c = m_prot->connect();
        fb::ScriptRunner(&c->db, &c->tr)
            .run(QStringLiteral("alter trigger Protocol_Protect inactive;\ncommit;\n"
                                "delete from ProtAns; delete from ProtQuest; delete from ProtDoc; delete from ProtTema;"
                                " delete from Protocol;\ncommit;\n"
                                "alter trigger Protocol_Protect active;\ncommit;\n"));
        testsupport::collectDeleted(*c);
        fb::ScriptRunner(&c->db, &c->tr).run(seed + QStringLiteral("\ncommit;\n"));
        if (c->tr.isActive())
            c->tr.commit();
        c.reset();
        m_main.create();
        dm->DB_Prot->setConnectionString(m_prot->path());
        return fmMain->ConnectDB(DbKind::Prot);
    }
    void stop()
    {
        m_main.destroy();
        flushDeletes();
    }

    void run(const QString &script) const
    {
        auto c = m_prot->connect();
        fb::ScriptRunner(&c->db, &c->tr).run(script);
        if (c->tr.isActive())
            c->tr.commit();
    }
    // Rows of a select as another connection sees them, "A|B|C" each.
    QStringList rows(const QString &sql) const
    {
        auto c = m_prot->connect();
        fb::Query q(&c->tr, sql);
        q.execute();
        return testsupport::queryRows(q);
    }
    QString settingsFile() const { return m_main.settingsFile(); }

private:
    MainFixture m_main;
    std::unique_ptr<testsupport::TempBase> m_prot;
};

} // namespace prottest
