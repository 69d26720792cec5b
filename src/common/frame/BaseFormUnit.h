#pragma once

#include "app/SettingsNode.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <initializer_list>

class DataGrid;
class Dataset;
class QSplitter;
class QEventLoop;

// Base of the editors, lists and viewers: keeps each form's layout per user in the section
// "FormSettings" of FormSettingsFile, under GetSettingsKey().
//
// The layout is restored when the form is first shown, that is after the whole form (the
// descendant included) has been constructed, and saved when the form closes (or, if it never
// closes, when its owner goes away or the program quits), while the descendant still exists.
// Virtual calls from a base constructor or destructor would not reach the descendant, so neither
// is used for this.
//
// Sizes are kept in design units (96 pixels per inch). Qt lays forms out in device-independent
// pixels and applies the screen's scale factor beneath them, so a widget's own width() and
// height() already are design units: descendants store and restore them as they are.
//
// The base keeps the bounds, and the grids and splitters a descendant names once in its
// constructor: keepLayouts({ehDocList, ehAllDoc}, {Splitter1}). A grid is kept under its
// objectName; splitter N as "SplitterPosition<N>", the size of its first pane. On the first show
// the splitters get their sizes and the grids their sort markings, then firstShow() runs.
// A grid or splitter the session never showed (a panel of another question type) is saved as it
// was read (a grid without an entry as designed): its sizes while hidden are not what the user
// saw.
// A form that keeps more overrides LoadSettings/SaveSettings, which run after the base's part
// and need not call the inherited version.
//
// The datasets a form works on are named once too: keepDatasets({dstQuest, dstTemaDoc, dstTema}).
// When the form closes (its own closeEvent has run and let it close) the base closes them in the
// order named (a form names details before their masters), then saves the layout. A form with
// changes not in the base yet says so through hasPendingChanges(): before its own closeEvent the
// base then asks whether to save them; yes runs savePending() (a refused save keeps the form open
// with what was typed), no runs cancelPending(), cancel keeps the form open.
//
// A form without a position of its own opens centred over its opener; one larger than the
// screen's available area, or a saved layout beyond it, is brought inside it; what that took is
// shown, not saved as the form's own unless the user moves or resizes it. Minimising is never
// closing: the modal loop of showModal() ends only when the form is really hidden.
//
// The form deletes itself when it closes (WA_DeleteOnClose): create it with new, opener as parent.
class TBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);
    ~TBaseForm() override;

    // What a form keeps besides its bounds, grids and splitters; the base versions do nothing.
    virtual void LoadSettings(const app::SettingsNode &keeper);
    virtual void SaveSettings(app::SettingsNode &keeper);
    // The key of the form's entry: its class name.
    virtual QString GetSettingsKey() const;

    // Shows the form modally and returns its modal result when it closes (app::ModalResult;
    // mrCancel when it was closed without one).
    int showModal();
    // A result other than mrNone closes a modally shown form with that result.
    void setModalResult(int result);
    int modalResult() const { return m_modalResult; }

    // The automatic restore and save, for a form that needs them at another moment: bounds,
    // grids and splitters, then LoadSettings/SaveSettings.
    void restoreLayout();
    void saveLayout();

    void setVisible(bool visible) override;

protected:
    // The grids and splitters whose layouts the base keeps; called from the constructor.
    void keepLayouts(std::initializer_list<DataGrid *> grids, std::initializer_list<QSplitter *> splitters = {});
    // A splitter kept under a number of its own ("SplitterPosition<number>").
    void keepSplitter(QSplitter *splitter, int number);
    // The datasets the base closes, in this order, when the form closes; called from the constructor.
    void keepDatasets(std::initializer_list<Dataset *> datasets);
    // Runs once, when the form is first shown, after the kept layouts are applied.
    virtual void firstShow();

    // Changes the user made that are not in the base yet; the base versions have none.
    virtual bool hasPendingChanges() const;
    // Writes them; false when the write was refused (the form stays open).
    virtual bool savePending();
    // Drops them.
    virtual void cancelPending();

    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void watchOwner();
    void saveIfShown();
    bool settlePending();
    void closeDatasets();
    void loadBounds(const app::SettingsNode &keeper);
    void saveBounds(app::SettingsNode &keeper) const;

    QList<QPointer<DataGrid>> m_grids;
    QList<QPointer<QSplitter>> m_splitters;
    QList<QPointer<Dataset>> m_datasets;
    QList<int> m_splitterNumbers;    // the key number of each
    QList<int> m_splitterPositions;  // read from the entry, -1 for none
    QList<QJsonValue> m_gridEntries; // each grid's layout as read
    QList<const QObject *> m_seen;   // kept grids and splitters shown in this session
    bool m_shownOnce = false;
    bool m_restored = false;
    bool m_positionKept = false; // the restored layout gave a position
    QRect m_wanted;              // where and how large the form would be without the screen
    QRect m_placed;              // where and how large the screen let it be
    bool m_unsaved = false;
    int m_modalResult = 0;
    QEventLoop *m_modalLoop = nullptr;
    int *m_modalResultOut = nullptr;
    QPointer<QObject> m_owner;
};

// The message shown when the per-user settings file cannot be written; what it held stays.
void reportSettingsWriteError(const QString &file, QWidget *parent = nullptr);
