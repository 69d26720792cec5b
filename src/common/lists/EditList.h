#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <utility>

class DataGrid;
class Dataset;
class QPushButton;
class QWidget;

namespace fb {
class Transaction;
}

// How an opener opens a list: to maintain its rows, or to choose one ("Выбрать" shown).
enum class ListMode { Edit, Choose };

// A list of one editable grid over one cached-update dataset of the form's own, with the bottom
// bar of the system's lists: `bSelect` (shown only when the list is opened to choose) and
// `bExit`. The grid takes typing only between the navigator's Insert (which appends) or Edit and
// the next Post, Cancel or Refresh; a post is applied and committed at once, a cancel undone
// and rolled back (both keeping the transaction's context); a delete is decided first and then
// applied or undone. The regulation lists and the staff, department and post lists of both
// programs derive from it; each names its table and adds its own rules.
class EditList : public TBaseForm {
    Q_OBJECT
public:
    ~EditList() override;

    QWidget *pnBottom = nullptr;
    QPushButton *bSelect = nullptr;
    QPushButton *bExit = nullptr;

    ListMode mode() const { return m_mode; }
    DataGrid *grid() const { return m_grid; }
    Dataset *dataset() const { return m_ds; }

    // The choose button: what the list hands back, then the list closes.
    virtual void bSelectClick() = 0;

protected:
    // The form's object name and caption, its grid's and dataset's names and the transaction
    // the dataset lives in, and how the list is opened. The dataset is defined by the descendant
    // and opened by open().
    EditList(QWidget *owner, const QString &formName, const QString &caption, const QString &gridName,
             const QString &datasetName, fb::Transaction *tr, ListMode mode);

    // Opens the dataset; call at the end of the descendant's constructor.
    void open();

    // How a deletion ends.
    enum class AfterDelete {
        // A confirmed delete puts the cursor on the row before the deleted one (the first row
        // when the first went); a failed one says "Ошибка удаления №" with the engine's code and
        // text (the schema's refusal in its own words). A refused one, or a failed one, brings
        // the row back with the cursor on it.
        RowBefore,
        // A confirmed delete leaves the cursor on the row that followed; a failed one shows the
        // engine's message (the schema's refusal in its own words) in the default error box. A
        // refused one, or a failed one, brings the row back with the cursor on it.
        RowAfter,
    };
    void setAfterDelete(AfterDelete rule) { m_afterDelete = rule; }
    // A cancelled row is only cancelled (the transaction is not rolled back).
    void setCancelOnly(bool on) { m_cancelOnly = on; }
    // bSelect may be pressed only while the list is not being edited (the default).
    void setSelectOnlyWhileBrowsing(bool on);
    // The column that identifies a row for the cursor rules.
    void setKeyField(const QString &field) { m_keyField = field; }

    // Asked before a row leaves the list: true lets the deletion go on. The base asks
    // "Удалить \"<deleteName()>\"?" (caption "Внимание!", Yes/No).
    virtual bool confirmDelete();
    virtual QString deleteName() const { return QString(); }

    // The post ran and its apply and commit went through (false after a refused one).
    bool lastPostStored() const { return m_postStored; }

    // Moves to the row whose key field equals code; false (cursor unchanged) when none does.
    bool locateCode(int code);
    // Runs on every activation of the window, and once when it is first shown.
    virtual void FormActivate();

    void firstShow() override;
    bool event(QEvent *e) override;

private:
    void afterPost();
    void afterCancel();
    void beforeDelete();
    void afterDelete();
    void updateSelect();

    ListMode m_mode;
    DataGrid *m_grid = nullptr;
    Dataset *m_ds = nullptr;
    AfterDelete m_afterDelete = AfterDelete::RowBefore;
    bool m_cancelOnly = false;
    bool m_selectOnlyWhileBrowsing = true;
    QString m_keyField;
    bool m_postStored = false;
    // From the before-delete decision to the after-delete completion.
    bool m_deleteConfirmed = false;
    QVariant m_deletedKey;
    int m_deletedRow = -1;
};

// The deletion failure text: "Ошибка удаления №" with the engine's error code, then its message.
QString deleteFailureText(qint64 code, const QString &message);

// The list kept in `form`, made with args and mode when there is none; one made for another
// mode is made anew, so a chooser never opens as the menu's list or the other way round.
template <class Form, class... Args>
Form *listFor(QPointer<Form> &form, ListMode mode, Args &&...args)
{
    if (form && form->mode() != mode)
        delete form.data();
    if (!form)
        form = new Form(std::forward<Args>(args)..., mode);
    return form;
}
