#pragma once

#include "app/SettingsNode.h"

#include <QPointer>

#include <initializer_list>
#include <QString>
#include <QWidget>

class DataGrid;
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
// A descendant that keeps more than its bounds calls the inherited operation first:
//     void SaveSettings(app::SettingsNode &k) override {
//         TBaseForm::SaveSettings(k);
//         k.setValue("ehTemaList", ehTemaList->saveLayout());
//         k.setValue("SplitterPosition1", pnLeft->width());
//     }
//     void LoadSettings(const app::SettingsNode &k) override {
//         TBaseForm::LoadSettings(k);
//         if (k.value("ehTemaList").isObject()) ehTemaList->restoreLayout(k.value("ehTemaList").toObject());
//         int w; if (k.intValue("SplitterPosition1", &w)) pnLeft->resize(w, pnLeft->height());
//     }
//
// The form deletes itself when it closes (WA_DeleteOnClose): create it with new, opener as parent.
class TBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);
    ~TBaseForm() override;

    // Restores from the keeper; the base version applies "Bounds". Overrides call it first.
    virtual void LoadSettings(const app::SettingsNode &keeper);
    // Stores into the keeper; the base version writes "Bounds". Overrides call it first.
    virtual void SaveSettings(app::SettingsNode &keeper);
    // The key of the form's entry: its class name.
    virtual QString GetSettingsKey() const;

    // Shows the form modally and returns its modal result when it closes (app::ModalResult;
    // mrCancel when it was closed without one).
    int showModal();
    // A result other than mrNone closes a modally shown form with that result.
    void setModalResult(int result);
    int modalResult() const { return m_modalResult; }

    // The automatic restore and save, for a form that needs them at another moment.
    void restoreLayout();
    void saveLayout();

    void setVisible(bool visible) override;

protected:
    // Grid layouts live in the form's entry under each grid's objectName.
    static void LoadGridLayouts(const app::SettingsNode &keeper, std::initializer_list<DataGrid *> grids);
    static void SaveGridLayouts(app::SettingsNode &keeper, std::initializer_list<DataGrid *> grids);
    // The sort markings restored with the layouts, applied at the form's first activation.
    static void ApplySortMarkers(std::initializer_list<DataGrid *> grids);
    // A splitter's first pane size kept under the key "SplitterPosition<n>": read it (-1 when
    // none), and give it to the splitter once the form has its size.
    static int LoadSplitterPosition(const app::SettingsNode &keeper, int n = 1);
    static void ApplySplitterPosition(QSplitter *splitter, int position);

    bool event(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void watchOwner();
    void saveIfShown();

    bool m_restored = false;
    bool m_unsaved = false;
    int m_modalResult = 0;
    QEventLoop *m_modalLoop = nullptr;
    int *m_modalResultOut = nullptr;
    QPointer<QObject> m_owner;
};

// The message shown when the per-user settings file cannot be written; what it held stays.
void ReportSettingsWriteError(const QString &file, QWidget *parent = nullptr);
