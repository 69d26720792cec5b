#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class Dataset;
class QToolButton;

// Buttons that move through a dataset and drive its editing: first, prior, next, last, insert,
// delete, edit, post, cancel, refresh. Their enabled states follow the dataset (and an extra rule
// the owner may give); a click runs the click handler first, which may take the action over.
// Errors of an action go to the dataset's error display; Abort is silent.
class DataNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };
    using ClickHandler = std::function<bool(Button)>; // true: handled, the default action does not run
    using Permission = std::function<bool(Button)>;

    explicit DataNavigator(QWidget *parent = nullptr);

    void setDataset(Dataset *ds);
    Dataset *dataset() const { return m_ds; }
    void setVisibleButtons(const QList<Button> &buttons);
    QToolButton *button(Button b) const { return m_buttons[b]; }
    void setClickHandler(ClickHandler handler) { m_handler = std::move(handler); }
    void setPermission(Permission permission);
    // Runs the button as a click does (nothing when it is disabled).
    void click(Button b);
    // The dataset's default action of a button.
    void perform(Button b);
    void updateButtons();
    static QString buttonName(Button b);

signals:
    void clicked(DataNavigator::Button button);

protected:
    void changeEvent(QEvent *e) override;

private:
    void applyGlyphs();

    QPointer<Dataset> m_ds;
    QToolButton *m_buttons[ButtonCount] = {};
    ClickHandler m_handler;
    Permission m_permission;
    QList<QMetaObject::Connection> m_conns;
};
