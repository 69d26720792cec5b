#pragma once

// The content program around a test-task base and a staff base, both made once per test program
// and emptied and seeded again for every case. The bases carry two refusals a test can provoke:
// the base refuses to delete the regulation "Защищённый" and the person "Защищённый Иван", and to
// store a regulation with a negative test time.

#include "BtzFixture.h"

namespace setuptest {

using namespace btztest;

const QString RefusalText = QStringLiteral("Запись защищена");

class SetupFixture {
public:
    bool setUp()
    {
        if (!m_main.setUp())
            return false;
        m_btz = std::make_unique<testsupport::TempBase>(DbKind::BTZ, 1);
        m_person = std::make_unique<testsupport::TempBase>(DbKind::Person, 1);
        run(*m_btz, QStringLiteral(R"(
create exception E_PROTECTED '%1';
set term ^;
create trigger TestOpt_Protect for TestOpt before delete as
begin
  if (old.TestName = 'Защищённый') then exception E_PROTECTED;
end^
create trigger TestOpt_Time for TestOpt before insert or update as
begin
  if (new.TestTime < 0) then exception E_PROTECTED;
end^
set term ;^
commit;
)")
                        .arg(RefusalText));
        run(*m_person, QStringLiteral(R"(
create exception E_PROTECTED '%1';
set term ^;
create trigger Person_Protect for Person before delete as
begin
  if (old.FIO = 'Защищённый Иван') then exception E_PROTECTED;
end^
set term ;^
commit;
)")
                           .arg(RefusalText));
        return true;
    }

    // Empties both bases, seeds them, and opens the program's frame with both connected.
    void start(const QString &btzSeed, const QString &personSeed = QString())
    {
        QFile::remove(m_main.settingsFile());
        reseed(*m_btz,
               QStringLiteral("alter trigger TestOpt_Protect inactive;\ncommit;\n"
                              "delete from Task; delete from TestOpt;\n"
                              "alter sequence GN_TESTCODE restart with 0;\ncommit;\n"
                              "alter trigger TestOpt_Protect active;\ncommit;\n"),
               btzSeed);
        reseed(*m_person,
               QStringLiteral("alter trigger Person_Protect inactive;\ncommit;\n"
                              "delete from Person; delete from Firm; delete from Post;\n"
                              "alter sequence GN_PERSCODE restart with 0;\n"
                              "alter sequence GN_FIRMCODE restart with 0;\n"
                              "alter sequence GN_POSTCODE restart with 0;\ncommit;\n"
                              "alter trigger Person_Protect active;\ncommit;\n"),
               personSeed);
        m_main.create();
        dm->DB_BTZ->setConnectionString(m_btz->path());
        dm->DB_Person->setConnectionString(m_person->path());
        dm->choice.EditMode = 1;
    }
    bool connect() { return fmMain->ConnectDB(DbKind::BTZ) && fmMain->ConnectDB(DbKind::Person); }
    void stop()
    {
        m_main.destroy();
        flushDeletes();
    }

    // Rows of a select as another connection sees them, "A|B|C" each.
    QStringList btzRows(const QString &sql) const { return rows(*m_btz, sql); }
    QStringList personRows(const QString &sql) const { return rows(*m_person, sql); }
    void runBtz(const QString &script) const { run(*m_btz, script); }

    QString settingsFile() const { return m_main.settingsFile(); }

private:
    static void run(const testsupport::TempBase &base, const QString &script)
    {
        if (script.trimmed().isEmpty())
            return;
        auto c = base.connect();
        fb::ScriptRunner(&c->db, &c->tr).run(script);
        if (c->tr.isActive())
            c->tr.commit();
    }
    // One connection for all of it: each new one opens the base file again.
    static void reseed(const testsupport::TempBase &base, const QString &clear, const QString &seed)
    {
        auto c = base.connect();
        fb::ScriptRunner(&c->db, &c->tr).run(clear);
        testsupport::collectDeleted(*c);
        if (!seed.trimmed().isEmpty())
            fb::ScriptRunner(&c->db, &c->tr).run(seed);
        if (c->tr.isActive())
            c->tr.commit();
    }
    static QStringList rows(const testsupport::TempBase &base, const QString &sql)
    {
        auto c = base.connect();
        fb::Query q(&c->tr, sql);
        q.execute();
        return testsupport::queryRows(q);
    }

    MainFixture m_main;
    std::unique_ptr<testsupport::TempBase> m_btz;
    std::unique_ptr<testsupport::TempBase> m_person;
};

// Answers for a DialogDriver by name: "Yes", "No", "Ok".
inline QMessageBox::StandardButton buttonNamed(const QString &name)
{
    if (name == QLatin1String("Yes"))
        return QMessageBox::Yes;
    if (name == QLatin1String("No"))
        return QMessageBox::No;
    return QMessageBox::Ok;
}

} // namespace setuptest
