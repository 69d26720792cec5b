/*
 * Builds a single catalogue that turns identifiers of tables and foreign keys into the Russian
 * words used in messages. makeNames() fills it in two passes, tables first and then the key each
 * child table holds on its parent. baseObjectNames() runs that once and afterwards hands out the
 * same object.
 */
#include "common/frame/BaseNames.h"

#include "fb/ObjectNames.h"

namespace {

fb::ObjectNames makeNames()
{
    // Neither call takes a base, so one list serves all three: a table name must mean the same
    // words whichever base reports it.
    fb::ObjectNames n;
    // The identity table has the same name in all three bases.
    n.addTable(QStringLiteral("Sys"), QStringLiteral("Параметры базы данных"));

    // The first argument is the identifier in the database, the second the words shown to the
    // user; only the second may be reworded freely.
    n.addTable(QStringLiteral("Tema"), QStringLiteral("Темы"));
    n.addTable(QStringLiteral("Doc"), QStringLiteral("Документы"));
    n.addTable(QStringLiteral("TemaDoc"), QStringLiteral("Документы тем"));
    n.addTable(QStringLiteral("Quest"), QStringLiteral("Тестовые задания"));
    n.addTable(QStringLiteral("Answer"), QStringLiteral("Ответы"));
    n.addTable(QStringLiteral("Programm"), QStringLiteral("Программы обучения"));
    n.addTable(QStringLiteral("QuestProg"), QStringLiteral("Задания программ"));
    n.addTable(QStringLiteral("QCardSet"), QStringLiteral("Комплекты билетов"));
    n.addTable(QStringLiteral("QCard"), QStringLiteral("Билеты"));
    n.addTable(QStringLiteral("QCardList"), QStringLiteral("Задания билетов"));
    n.addTable(QStringLiteral("TestOpt"), QStringLiteral("Регламенты тестирования"));
    n.addTable(QStringLiteral("Task"), QStringLiteral("Шаблоны тестов"));
    n.addTable(QStringLiteral("TaskList"), QStringLiteral("Строки шаблонов тестов"));

    n.addTable(QStringLiteral("Firm"), QStringLiteral("Предприятия"));
    n.addTable(QStringLiteral("Post"), QStringLiteral("Должности"));
    n.addTable(QStringLiteral("Person"), QStringLiteral("Сотрудники"));

    n.addTable(QStringLiteral("Protocol"), QStringLiteral("Протоколы"));
    n.addTable(QStringLiteral("ProtTema"), QStringLiteral("Темы протоколов"));
    n.addTable(QStringLiteral("ProtDoc"), QStringLiteral("Документы протоколов"));
    n.addTable(QStringLiteral("ProtQuest"), QStringLiteral("Задания протоколов"));
    n.addTable(QStringLiteral("ProtAns"), QStringLiteral("Ответы протоколов"));

    // A key leads to its parent by table identifier, not by Russian words. FK_Quest_TemaDoc, for
    // example, gives TemaDoc, which the tables above name "Документы тем". A parent added here
    // therefore needs its own addTable() entry too.
    n.addForeignKey(QStringLiteral("FK_TemaDoc_Tema"), QStringLiteral("Tema"));
    n.addForeignKey(QStringLiteral("FK_TemaDoc_Doc"), QStringLiteral("Doc"));
    n.addForeignKey(QStringLiteral("FK_Quest_TemaDoc"), QStringLiteral("TemaDoc"));
    n.addForeignKey(QStringLiteral("FK_Answer_Quest"), QStringLiteral("Quest"));
    n.addForeignKey(QStringLiteral("FK_QuestProg_Quest"), QStringLiteral("Quest"));
    n.addForeignKey(QStringLiteral("FK_QCard_QCardSet"), QStringLiteral("QCardSet"));
    n.addForeignKey(QStringLiteral("FK_QCardList_QCard"), QStringLiteral("QCard"));
    n.addForeignKey(QStringLiteral("FK_TaskList_Task"), QStringLiteral("Task"));
    n.addForeignKey(QStringLiteral("FK_ProtTema_Protocol"), QStringLiteral("Protocol"));
    n.addForeignKey(QStringLiteral("FK_ProtDoc_Protocol"), QStringLiteral("Protocol"));
    n.addForeignKey(QStringLiteral("FK_ProtQuest_Protocol"), QStringLiteral("Protocol"));
    n.addForeignKey(QStringLiteral("FK_ProtAns_ProtQuest"), QStringLiteral("ProtQuest"));
    return n;
}

} // namespace

const fb::ObjectNames &baseObjectNames()
{
    // Filled on the first call, so it does not depend on the order in which static objects of
    // other files are initialised. The reference stays good until the program's static objects are
    // destroyed.
    static const fb::ObjectNames names = makeNames();
    return names;
}
