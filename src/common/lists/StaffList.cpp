/*
 * Serves persons, firms and posts with one list form: the StaffTable value given to the
 * constructor selects the names, SQL, columns and deletion rule. Firm and post lists leave their
 * pick in the shared choice; a person list puts its row's current code and name there, shows the
 * chooser modally and reads the pick back into the row. This exchange works only while both forms
 * hold the same SharedChoice. Deleting a firm or post first queries Person for rows that still
 * refer to it.
 */
#include "common/lists/StaffList.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QPushButton>

namespace {

// --- Person, with the names of its department and post when it has them.
const QString SqlPersSelect =
    QStringLiteral("select p.PersCode, p.FIO, p.FirmCode, p.PostCode, f.FirmName, ps.PostName\n"
                   "from Person p\n"
                   "  left join Firm f on f.FirmCode = p.FirmCode\n"
                   "  left join Post ps on ps.PostCode = p.PostCode\n"
                   "ORDER BY p.PersCode");
// Must return the same columns through the same joins as SqlPersSelect, since it rereads one row
// of that result. The joins bring the firm and post names up to date with the row's codes.
const QString SqlPersRefresh =
    QStringLiteral("select p.PersCode, p.FIO, p.FirmCode, p.PostCode, f.FirmName, ps.PostName\n"
                   "from Person p\n"
                   "  left join Firm f on f.FirmCode = p.FirmCode\n"
                   "  left join Post ps on ps.PostCode = p.PostCode\n"
                   "where p.PersCode = :PersCode");
// FIRMNAME and POSTNAME are absent here and in the update because they belong to the joined
// tables; a person stores only the two codes.
const QString SqlPersInsert = QStringLiteral(
    "insert into Person (FIO, FIRMCODE, PERSCODE, POSTCODE) values (:FIO, :FIRMCODE, :PERSCODE, :POSTCODE)");
// The row is found by OLD_PERSCODE, a parameter separate from the PERSCODE being written, so the
// two may differ.
const QString SqlPersModify =
    QStringLiteral("update Person set FIO = :FIO, FIRMCODE = :FIRMCODE, PERSCODE = :PERSCODE, POSTCODE = :POSTCODE\n"
                   "where PERSCODE = :OLD_PERSCODE");
const QString SqlPersDelete = QStringLiteral("delete from Person where PERSCODE = :OLD_PERSCODE");

// --- Firm
const QString SqlFirmSelect = QStringLiteral("select FirmCode, FirmName from Firm ORDER BY FirmCode");
const QString SqlFirmRefresh = QStringLiteral("select FirmCode, FirmName from Firm where FirmCode = :FirmCode");
const QString SqlFirmInsert = QStringLiteral("insert into Firm (FIRMCODE, FIRMNAME) values (:FIRMCODE, :FIRMNAME)");
const QString SqlFirmModify =
    QStringLiteral("update Firm set FIRMCODE = :FIRMCODE, FIRMNAME = :FIRMNAME where FIRMCODE = :OLD_FIRMCODE");
const QString SqlFirmDelete = QStringLiteral("delete from Firm where FIRMCODE = :OLD_FIRMCODE");
// Takes the parameter :Code and returns FIO, exactly as SqlPostPersons does, because personsOf()
// runs either of them without knowing which.
const QString SqlFirmPersons = QStringLiteral("select FIO from Person where FirmCode = :Code");

// --- Post
const QString SqlPostSelect = QStringLiteral("select PostCode, PostName from Post ORDER BY PostCode");
const QString SqlPostRefresh = QStringLiteral("select PostCode, PostName from Post where PostCode = :PostCode");
const QString SqlPostInsert = QStringLiteral("insert into Post (POSTNAME, POSTCODE) values (:POSTNAME, :POSTCODE)");
const QString SqlPostModify =
    QStringLiteral("update Post set POSTNAME = :POSTNAME, POSTCODE = :POSTCODE where POSTCODE = :OLD_POSTCODE");
const QString SqlPostDelete = QStringLiteral("delete from Post where POSTCODE = :OLD_POSTCODE");
const QString SqlPostPersons = QStringLiteral("select FIO from Person where PostCode = :Code");

// The names that differ between the three lists. The pointers refer to string literals, so a
// Member can be returned and copied freely; key and name are the column names used to read a row's
// code and its display text.
struct Member {
    const char *form, *caption, *grid, *dataset, *key, *name;
};

// Post leaves the switch and gets the final return, so every path returns a value. A new
// StaffTable value without its own case would silently get the post names.
Member memberOf(StaffTable t)
{
    switch (t) {
    case StaffTable::Person: return {"fmPersList", "Справочник сотрудников", "ehPerson", "dstPers", "PERSCODE", "FIO"};
    case StaffTable::Firm:
        return {"fmFirmList", "Справочник предприятий (подразделений)", "ehFirm", "dstFirm", "FIRMCODE", "FIRMNAME"};
    case StaffTable::Post: break;
    }
    return {"fmPostList", "Справочник должностей", "ehPost", "dstPost", "POSTCODE", "POSTNAME"};
}

// The captions hold Cyrillic text in plain char literals, so they are decoded as UTF-8 and not as
// Latin-1.
QString U(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The base class is built before m_table is set, so its arguments call memberOf() with the table
// parameter and not with the member. The dataset is opened last, after the SQL, keys and columns
// of the selected table are in place.
StaffList::StaffList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, StaffTable table,
                     ListMode mode)
    : EditList(owner, U(memberOf(table).form), U(memberOf(table).caption), U(memberOf(table).grid),
               U(memberOf(table).dataset), dataModule.staffTransaction(), mode),
      m_data(dataModule), m_choice(choice), m_table(table), qPersons(dataModule.staffTransaction())
{
    const Member m = memberOf(table);
    setKeyField(U(m.key));
    Dataset *ds = dataset();
    DataGrid *eh = grid();
    bSelect->setToolTip(QStringLiteral("Выбрать текущую строку"));

    switch (table) {
    case StaffTable::Person: {
        ds->setSelectSql(SqlPersSelect);
        ds->setRefreshSql(SqlPersRefresh);
        ds->setInsertSql(SqlPersInsert);
        ds->setModifySql(SqlPersModify);
        ds->setDeleteSql(SqlPersDelete);
        ds->setKeyFields({QStringLiteral("PERSCODE")});
        ds->setGenerator(QStringLiteral("PERSCODE"), QStringLiteral("GN_PERSCODE"));
        eh->addColumn(QStringLiteral("PERSCODE"), QStringLiteral("Код"), 60)
            .setReadOnly()
            .setFooter(GridColumn::Footer::Count);
        eh->addColumn(QStringLiteral("FIO"), QStringLiteral("ФИО"), 300);
        GridColumn::Button firm;
        firm.name = QStringLiteral("bFirm");
        firm.hint = QStringLiteral("Выбрать предприятие (Подразделение)");
        firm.enabled = [this](int row) { return cellButtonEnabled(row); };
        firm.clicked = [this](int) { bFirmClick(); };
        // Typing is off because a typed name would not reach the person's record, which keeps only
        // FIRMCODE. The button sets code and name together; the post column below follows the same
        // rule.
        eh->addColumn(QStringLiteral("FIRMNAME"), QStringLiteral("Предприятие"), 220).setNoTyping().addButton(firm);
        GridColumn::Button post;
        post.name = QStringLiteral("bPost");
        post.hint = QStringLiteral("Выбрать должность");
        post.enabled = [this](int row) { return cellButtonEnabled(row); };
        post.clicked = [this](int) { bPostClick(); };
        eh->addColumn(QStringLiteral("POSTNAME"), QStringLiteral("Должность"), 200).setNoTyping().addButton(post);
        setAfterDelete(AfterDelete::RowBefore);
        break;
    }
    case StaffTable::Firm:
        ds->setSelectSql(SqlFirmSelect);
        ds->setRefreshSql(SqlFirmRefresh);
        ds->setInsertSql(SqlFirmInsert);
        ds->setModifySql(SqlFirmModify);
        ds->setDeleteSql(SqlFirmDelete);
        ds->setKeyFields({QStringLiteral("FIRMCODE")});
        ds->setGenerator(QStringLiteral("FIRMCODE"), QStringLiteral("GN_FIRMCODE"));
        eh->addColumn(QStringLiteral("FIRMCODE"), QStringLiteral("Код"), 60).setReadOnly();
        eh->addColumn(QStringLiteral("FIRMNAME"), QStringLiteral("Предприятие (Подразделение)"), 600);
        setAfterDelete(AfterDelete::RowAfter);
        break;
    case StaffTable::Post:
        ds->setSelectSql(SqlPostSelect);
        ds->setRefreshSql(SqlPostRefresh);
        ds->setInsertSql(SqlPostInsert);
        ds->setModifySql(SqlPostModify);
        ds->setDeleteSql(SqlPostDelete);
        ds->setKeyFields({QStringLiteral("POSTCODE")});
        ds->setGenerator(QStringLiteral("POSTCODE"), QStringLiteral("GN_POSTCODE"));
        eh->addColumn(QStringLiteral("POSTCODE"), QStringLiteral("Код"), 60).setReadOnly();
        eh->addColumn(QStringLiteral("POSTNAME"), QStringLiteral("Должность"), 600);
        setAfterDelete(AfterDelete::RowAfter);
        break;
    }
    open();
}

StaffList::~StaffList() = default;

// Both conditions matter: while row 3 is being edited, the buttons of row 3 work and those of row
// 4 do not, since a pick is written to the current row only.
bool StaffList::cellButtonEnabled(int row) const
{
    const Dataset *ds = dataset();
    return ds->isEditing() && row == ds->currentRow();
}

QString StaffList::deleteName() const
{
    return dataset()->value(U(memberOf(m_table).name)).toString();
}

// Runs one of the two person queries for a code and returns the names found, an empty list when
// nobody refers to it. The query object is a member and is used again for the next deletion, so it
// is closed on success and on failure alike.
QStringList StaffList::personsOf(const QString &sql, int code)
{
    QStringList names;
    // This query runs apart from the dataset, so it makes sure for itself that the transaction is
    // started.
    if (fb::Transaction *tr = qPersons.transaction())
        tr->ensureStarted();
    qPersons.setSql(sql);
    qPersons.setParam(QStringLiteral("Code"), code);
    try {
        qPersons.execute();
        while (qPersons.next())
            names << qPersons.toString(QStringLiteral("FIO"));
    } catch (...) {
        qPersons.close();
        throw;
    }
    qPersons.close();
    return names;
}

// Persons go straight to the base class's confirmation. A firm or post that is still referred to
// is refused with the names listed one per line and no question asked: two employees in firm 5
// give a message with two names and the result false.
bool StaffList::confirmDelete()
{
    if (m_table == StaffTable::Person)
        return EditList::confirmDelete();
    const bool firm = m_table == StaffTable::Firm;
    const int code = dataset()->value(U(memberOf(m_table).key)).toInt();
    const QStringList persons = personsOf(firm ? SqlFirmPersons : SqlPostPersons, code);
    if (!persons.isEmpty()) {
        QString text =
            firm ? QStringLiteral("Нельзя удалить предприятие, пока в списке сотрудников есть его работники:")
                 : QStringLiteral("Нельзя удалить должность, пока в списке сотрудников есть такие работники:");
        for (const QString &name : persons)
            text += QLatin1Char('\n') + name;
        app::messageBox(text, AttentionMarkCaption, QMessageBox::Information, QMessageBox::Ok, this);
        return false;
    }
    return EditList::confirmDelete();
}

// On an empty list only the code is set, to -1, and the name keeps its earlier text. That does no
// harm in choose(), which takes the name only together with a code above 0.
void StaffList::bSelectClick()
{
    if (m_table != StaffTable::Person) {
        Dataset *ds = dataset();
        const bool firm = m_table == StaffTable::Firm;
        if (!ds->isActive() || ds->isEmpty()) {
            (firm ? m_choice.SelFirmCode : m_choice.SelPostCode) = -1;
        } else {
            const Member m = memberOf(m_table);
            (firm ? m_choice.SelFirmCode : m_choice.SelPostCode) = ds->value(U(m.key)).toInt();
            (firm ? m_choice.SelFirmName : m_choice.SelPostName) = ds->value(U(m.name)).toString();
        }
    }
    close();
}

// Only a firm or post list opened for choosing moves to the shared code. A code of 0 or below,
// such as that of a person without a firm, leaves the current row alone.
void StaffList::FormActivate()
{
    if (m_table == StaffTable::Person || mode() != ListMode::Choose)
        return;
    const int code = m_table == StaffTable::Firm ? m_choice.SelFirmCode : m_choice.SelPostCode;
    if (code > 0)
        locateCode(code);
}

// Loads the row's own code and name into the choice so that the chooser can open on them, then
// copies back what it finds there. With firm 4 in the row, a pick of 7 writes 7 and its name,
// while -1 writes nothing; picking 4 again writes only if m_pickOnlyChanged is off.
void StaffList::choose(StaffTable chooser)
{
    Dataset *ds = dataset();
    if (!ds->isEditing())
        return;
    const bool firm = chooser == StaffTable::Firm;
    // These are references into the shared choice: the chooser's assignments are seen through them
    // after chooseIn(), so plain copies would miss the pick.
    int &code = firm ? m_choice.SelFirmCode : m_choice.SelPostCode;
    QString &name = firm ? m_choice.SelFirmName : m_choice.SelPostName;
    const QString codeField = firm ? QStringLiteral("FIRMCODE") : QStringLiteral("POSTCODE");
    const QString nameField = firm ? QStringLiteral("FIRMNAME") : QStringLiteral("POSTNAME");
    code = ds->value(codeField).toInt();
    name = ds->value(nameField).toString();
    // A real copy, taken before the chooser runs, because code itself changes with the pick.
    const int previous = code;
    chooseIn(chooser);
    // An empty chooser (-1) or "Выход" leaves the row as it was.
    if (code > 0 && ds->isEditing() && (!m_pickOnlyChanged || code != previous)) {
        ds->setValue(codeField, code);
        ds->setValue(nameField, name);
    }
}

// With no chooser, chooseIn() returns at once and the choice still holds the row's own values.
StaffList *StaffList::chooserOf(StaffTable)
{
    return nullptr;
}

// choose() reads the pick right after this call, so showModal() must not return before the list is
// closed.
void StaffList::chooseIn(StaffTable chooser)
{
    StaffList *list = chooserOf(chooser);
    if (!list)
        return;
    list->showModal();
}

void StaffList::bFirmClick()
{
    choose(StaffTable::Firm);
}

void StaffList::bPostClick()
{
    choose(StaffTable::Post);
}
