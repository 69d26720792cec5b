#pragma once

#include "common/lists/EditList.h"
#include "fb/Query.h"

#include <QPointer>

class DataGrid;
class Dataset;
class DataModuleHost;
struct SharedChoice;

// The tables of the staff base the lists maintain.
enum class StaffTable { Person, Firm, Post };

// A list of the staff base, the same in the content and the testing program: its dataset
// (dstPers, dstFirm or dstPost in the staff transaction), grid (ehPerson, ehFirm, ehPost) and
// columns, and its deletion rule. A department or post is never deleted while a person refers to
// it; a person's department and post are chosen in the other two lists, the program's own forms
// (chooserOf), from the cell buttons of the row being edited. The picks (Sel*) go through the
// choice the list is given, which it hands on to its choosers.
class StaffList : public EditList {
    Q_OBJECT
public:
    ~StaffList() override;

    StaffTable table() const { return m_table; }

    // Department and post lists: SelFirmCode/SelFirmName (SelPostCode/SelPostName) from the
    // current row, the code -1 when the list is empty; then the list closes. The staff list
    // only closes.
    void bSelectClick() override;

    // The cell buttons of the person row: the department (post) chooser opens on the row's
    // department (post); what it hands back goes into the row, which stays in editing.
    virtual void bFirmClick();
    virtual void bPostClick();

protected:
    // Its rows live in the staff transaction of the data module it is handed.
    StaffList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, StaffTable table, ListMode mode);

    // The staff list: the program's department (Firm) or post (Post) list; none by default.
    virtual StaffList *chooserOf(StaffTable chooser);
    // The form kept in `form`, made over this list with its choice to choose, when it is first
    // needed.
    template <class Form>
    StaffList *chooserForm(QPointer<Form> &form)
    {
        return listFor(form, ListMode::Choose, m_data, m_choice, this);
    }

    // A pick that names the row's own department (post) leaves the row unmodified.
    void setPickOnlyChanged(bool on) { m_pickOnlyChanged = on; }

    bool confirmDelete() override;
    QString deleteName() const override;
    // The department and post choosers find the chosen code again at every activation.
    void FormActivate() override;

private:
    bool cellButtonEnabled(int row) const;
    // The names of the persons that refer to the current department or post, in the base's order.
    QStringList personsOf(const QString &codeField, int code);
    void choose(StaffTable chooser);
    // Shows the chooser modally over this list.
    void chooseIn(StaffTable chooser);

    const DataModuleHost &m_data;
    SharedChoice &m_choice;
    StaffTable m_table;
    bool m_pickOnlyChanged = false;
    fb::Query qPersons;
};
