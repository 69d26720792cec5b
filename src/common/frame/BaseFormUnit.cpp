/*
 * Gives top-level forms a remembered layout, a question about unsaved changes on closing, and
 * modal running with a result. The first setVisible(true) reads the form's entry and places the
 * window; showEvent() then applies what needs real sizes, splitters and sorting, and calls
 * firstShow(). Closing passes through event(), which settles pending changes, closes the datasets
 * and saves. Application quit and the owner's end also lead to saveIfShown(), and m_unsaved makes
 * sure one showing is saved once. Grids and splitters must be registered before the first show,
 * since the restored values are matched to them by index.
 */
#include "common/frame/BaseFormUnit.h"

#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSplitter>

#include "app/MessageBox.h"
#include "app/UserSettings.h"
#include "app/WindowPlacement.h"
#include "common/frame/SharedState.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

const QString BoundsKey = QStringLiteral("Bounds");

// The layout of a grid never laid out at its size: each column at its own width, not at the
// width fitting gave it in its collapsed size.
QJsonObject designedLayout(DataGrid *grid)
{
    QJsonObject layout = grid->saveLayout();
    QJsonArray columns = layout.value(QStringLiteral("Columns")).toArray();
    for (int i = 0; i < columns.size(); ++i) {
        QJsonObject column = columns.at(i).toObject();
        const QString key = column.value(QStringLiteral("Name")).toString();
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c).key().compare(key, Qt::CaseInsensitive) == 0) {
                // Column keys are compared without regard to case, and only the width is replaced;
                // the rest stays as saveLayout() gave it.
                column.insert(QStringLiteral("Width"), grid->column(c).width());
                break;
            }
        // toObject() and toArray() gave copies, so the changed column goes back into the array and
        // the array back into the layout.
        columns.replace(i, column);
    }
    layout.insert(QStringLiteral("Columns"), columns);
    return layout;
}

} // namespace

void reportSettingsWriteError(const QString &file, QWidget *parent)
{
    app::messageBox(QStringLiteral("Не удалось сохранить настройки.\nФайл ") + file + QStringLiteral(" недоступен."),
                    AttentionCaption, QMessageBox::Warning, QMessageBox::Ok, parent);
}

TBaseForm::TBaseForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BaseForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    watchOwner();
    // Covers a form still open when the application quits without closing it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TBaseForm::saveIfShown);
}

TBaseForm::~TBaseForm() = default;

QString TBaseForm::GetSettingsKey() const
{
    // The dynamic class, whether or not the descendant declares Q_OBJECT.
    const char *mangled = typeid(*this).name();
    // The name is the form's key in the settings file, so renaming a class loses its saved layout.
    // If demangling fails the mangled name serves as the key.
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    // __cxa_demangle() allocates with malloc; name already holds its own copy, and free() accepts
    // null.
    std::free(plain);
    // Drops namespaces: "a::b::TForm" gives "TForm", so equal class names in different namespaces
    // share one entry.
    const int colons = name.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

void TBaseForm::LoadSettings(const app::SettingsNode &) {}

void TBaseForm::SaveSettings(app::SettingsNode &) {}

void TBaseForm::firstShow() {}

bool TBaseForm::hasPendingChanges() const
{
    // With this default settlePending() lets the form close without a question.
    return false;
}

bool TBaseForm::savePending()
{
    return true;
}

void TBaseForm::cancelPending() {}

void TBaseForm::keepDatasets(std::initializer_list<Dataset *> datasets)
{
    for (Dataset *ds : datasets)
        m_datasets.append(ds);
}

void TBaseForm::closeDatasets()
{
    // A dataset the data module took away with it is skipped.
    for (Dataset *ds : std::as_const(m_datasets))
        if (ds)
            ds->close();
}

bool TBaseForm::settlePending()
{
    // True means the form may close. Yes depends on savePending(), so a failed save keeps the form
    // open; No discards the changes first; Cancel refuses.
    if (!hasPendingChanges())
        return true;
    const int answer =
        app::messageBox(QStringLiteral("Сохранить изменения?"), AttentionMarkCaption, QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    if (answer == app::mrYes)
        return savePending();
    if (answer == app::mrNo) {
        cancelPending();
        return true;
    }
    return false;
}

void TBaseForm::keepLayouts(std::initializer_list<DataGrid *> grids, std::initializer_list<QSplitter *> splitters)
{
    for (DataGrid *grid : grids) {
        m_grids.append(grid);
        // The filter is how eventFilter() learns that a grid was really shown.
        if (grid)
            grid->installEventFilter(this);
    }
    for (QSplitter *splitter : splitters)
        keepSplitter(splitter, static_cast<int>(m_splitters.size()) + 1);
}

void TBaseForm::keepSplitter(QSplitter *splitter, int number)
{
    // The two lists run in parallel: the number at an index names the SplitterPosition key of the
    // splitter there. keepLayouts() numbers on from the count so far, so two splitters in a first
    // call get 1 and 2. Changing the order of registration would mix up saved positions.
    m_splitters.append(splitter);
    m_splitterNumbers.append(number);
    if (splitter)
        splitter->installEventFilter(this);
}

bool TBaseForm::eventFilter(QObject *watched, QEvent *e)
{
    // Records the watched widgets that have been shown. One on a page never opened has no true
    // size, and saveLayout() must not store what it reports.
    if (e->type() == QEvent::Show && !m_seen.contains(watched))
        m_seen.append(watched);
    return QWidget::eventFilter(watched, e);
}

void TBaseForm::loadBounds(const app::SettingsNode &keeper)
{
    app::SettingsNode bounds;
    if (!keeper.node(BoundsKey, &bounds))
        return;
    int v = 0;
    // Starts from the present position, so an entry with only Left or only Top changes just that
    // coordinate.
    QPoint p = pos();
    bool moved = false;
    if (bounds.intValue(QStringLiteral("Left"), &v)) {
        p.setX(v);
        moved = true;
    }
    if (bounds.intValue(QStringLiteral("Top"), &v)) {
        p.setY(v);
        moved = true;
    }
    if (moved)
        move(p);
    // Remembered for placeWindow() and saveBounds(): it tells a position the user had from one
    // chosen by the program.
    m_positionKept = moved;
    QSize s = size();
    bool sized = false;
    if (bounds.intValue(QStringLiteral("Width"), &v)) {
        s.setWidth(v);
        sized = true;
    }
    if (bounds.intValue(QStringLiteral("Height"), &v)) {
        s.setHeight(v);
        sized = true;
    }
    if (sized)
        resize(s);
    QString state;
    // The minimised flag is cleared so the form does not open as an icon.
    if (bounds.stringValue(QStringLiteral("WindowState"), &state) && state == QLatin1String("wsMaximized"))
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void TBaseForm::saveBounds(app::SettingsNode &keeper) const
{
    QPoint p = pos();
    QSize s = size();
    bool placed = true;
    // What the screen forced (a smaller screen, a larger scale) is not the user's: while the form
    // stands as it was placed, its own size and position are kept, and one it never had of its
    // own is left for the next opening to centre again.
    if (!isMaximized() && m_wanted.isValid()) {
        // With a wanted size of 1200x900 placed as 1000x700 on a small screen, an untouched form
        // saves 1200x900 again. Resized to 950x700 it no longer equals the placed size, and
        // 950x700 is saved.
        if (s == m_placed.size())
            s = m_wanted.size();
        if (p == m_placed.topLeft() && p != m_wanted.topLeft()) {
            if (m_positionKept)
                p = m_wanted.topLeft();
            else
                placed = false;
        }
    }
    app::SettingsNode bounds;
    // Without Left and Top the next loadBounds() finds no position and leaves m_positionKept
    // false.
    if (placed) {
        bounds.setValue(QStringLiteral("Left"), p.x());
        bounds.setValue(QStringLiteral("Top"), p.y());
    }
    bounds.setValue(QStringLiteral("Width"), s.width());
    bounds.setValue(QStringLiteral("Height"), s.height());
    bounds.setValue(QStringLiteral("WindowState"),
                    isMaximized() ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
    keeper.setNode(BoundsKey, bounds);
}

void TBaseForm::restoreLayout()
{
    // Set at the start: the layout is read once in the form's life, and later shows keep what the
    // user has on screen.
    m_restored = true;
    const app::SettingsNode keeper = app::UserSettings::readFormEntry(moduleState.FormSettingsFile, GetSettingsKey());
    loadBounds(keeper);
    m_gridEntries.clear();
    for (DataGrid *grid : std::as_const(m_grids)) {
        const QJsonValue layout = grid ? keeper.value(grid->objectName()) : QJsonValue();
        // An entry is added even for a deleted grid, so indexes here and in m_grids stay equal.
        m_gridEntries.append(layout);
        if (layout.isObject())
            grid->restoreLayout(layout.toObject());
    }
    // A splitter can size its panes only once the form has its size: kept for the first show.
    m_splitterPositions.clear();
    for (int n : std::as_const(m_splitterNumbers)) {
        int position = 0;
        const bool kept = keeper.intValue(QStringLiteral("SplitterPosition%1").arg(n), &position) && position > 0;
        // -1 marks a splitter with no usable position; showEvent() leaves its panes as designed.
        m_splitterPositions.append(kept ? position : -1);
    }
    // Runs after bounds and grids are restored, but before the form is visible and before
    // splitters are sized.
    LoadSettings(keeper);
}

void TBaseForm::saveLayout()
{
    // Cleared first, so a quit or owner signal arriving later does not save again, even when this
    // write fails.
    m_unsaved = false;
    app::SettingsNode keeper;
    saveBounds(keeper);
    for (int i = 0; i < m_grids.size(); ++i) {
        DataGrid *grid = m_grids.at(i);
        if (!grid)
            continue;
        // Three cases: a grid that was shown saves its live layout; one never shown writes back
        // the entry it was loaded with; one with neither saves its designed widths.
        if (m_seen.contains(grid))
            keeper.setValue(grid->objectName(), grid->saveLayout());
        else if (i < m_gridEntries.size() && m_gridEntries.at(i).isObject())
            keeper.setValue(grid->objectName(), m_gridEntries.at(i));
        else
            keeper.setValue(grid->objectName(), designedLayout(grid));
    }
    for (int i = 0; i < m_splitters.size(); ++i) {
        const QSplitter *splitter = m_splitters.at(i);
        // A splitter never shown keeps its loaded position, if it had one; its panes have no real
        // size to measure.
        if (splitter && !m_seen.contains(splitter)) {
            if (i < m_splitterPositions.size() && m_splitterPositions.at(i) > 0)
                keeper.setValue(QStringLiteral("SplitterPosition%1").arg(m_splitterNumbers.at(i)),
                                m_splitterPositions.at(i));
            continue;
        }
        // The size of the pane the splitter resizes, along the splitter.
        const QWidget *pane = splitter ? splitter->widget(0) : nullptr;
        if (pane)
            keeper.setValue(QStringLiteral("SplitterPosition%1").arg(m_splitterNumbers.at(i)),
                            splitter->orientation() == Qt::Vertical ? pane->height() : pane->width());
    }
    SaveSettings(keeper);
    // The key comes from the dynamic type, so this must run while the descendant is still whole,
    // not from the base destructor.
    if (!app::UserSettings::writeFormEntry(moduleState.FormSettingsFile, GetSettingsKey(), keeper))
        reportSettingsWriteError(moduleState.FormSettingsFile, this);
}

void TBaseForm::saveIfShown()
{
    if (m_unsaved)
        saveLayout();
}

void TBaseForm::setVisible(bool visible)
{
    // Only a change from hidden to visible counts. Restoring happens before the base call, so the
    // window appears at once in its final place.
    if (visible && !isVisible()) {
        if (!m_restored) {
            restoreLayout();
            m_wanted = app::placeWindow(this, m_positionKept);
            // The geometry actually reached, taken after placing; saveBounds() compares it with
            // m_wanted to see whether the user moved or resized the form.
            m_placed = QRect(pos(), size());
        }
        m_unsaved = true;
    }
    QWidget::setVisible(visible);
}

void TBaseForm::watchOwner()
{
    // The form can be given another parent, so the old owner's signal is dropped before the new
    // one is watched.
    if (m_owner)
        disconnect(m_owner, &QObject::destroyed, this, nullptr);
    m_owner = parent();
    // An owner deletes its children after announcing its own end: the form is still whole then.
    if (m_owner)
        connect(m_owner, &QObject::destroyed, this, &TBaseForm::saveIfShown);
}

bool TBaseForm::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange)
        watchOwner();
    if (e->type() != QEvent::Close)
        return QWidget::event(e);
    // Asked before the event is passed on: a refusal ignores the close and leaves the form and its
    // datasets untouched.
    if (!settlePending()) {
        e->ignore();
        return true;
    }
    // The descendant's closeEvent runs first and may refuse the close.
    const bool handled = QWidget::event(e);
    if (e->isAccepted()) {
        // A close with no result set, such as from the title bar, counts as Cancel.
        if (m_modalResult == app::mrNone)
            m_modalResult = app::mrCancel;
        closeDatasets();
        // The form is still on screen at this point. close() hides it once the event has been
        // handled, and hideEvent() then ends the modal loop.
        saveIfShown();
    }
    return handled;
}

void TBaseForm::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // Minimising (the window manager's iconify, a window-state change) hides the form while it
    // stays visible: its modal loop, its clock and its unsaved rows go on. Only a real hide ends it.
    if (isVisible())
        return;
    // The result goes straight into showModal()'s local variable, because the form may be deleted
    // before showModal() reads it.
    if (m_modalResultOut)
        *m_modalResultOut = m_modalResult == app::mrNone ? int(app::mrCancel) : m_modalResult;
    if (m_modalLoop)
        m_modalLoop->quit();
}

void TBaseForm::setModalResult(int result)
{
    m_modalResult = result;
    // The form closes only while showModal() is running, and through the normal close, so pending
    // changes can still hold it open. mrNone just resets the result.
    if (result != app::mrNone && m_modalLoop)
        close();
}

int TBaseForm::showModal()
{
    // Tells after the loop whether the form still exists; members may be touched only if it does.
    QPointer<TBaseForm> self(this);
    int result = app::mrCancel;
    QEventLoop loop;
    // Ends the loop if the form is destroyed without being hidden first; result then stays
    // mrCancel.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    m_modalResult = app::mrNone;
    m_modalLoop = &loop;
    m_modalResultOut = &result;
    setWindowModality(Qt::ApplicationModal);
    show();
    // A form closed during its own show has already called quit(), which has no effect on a loop
    // not yet running; entering it then would wait forever.
    if (self && isVisible())
        loop.exec(QEventLoop::DialogExec);
    // With WA_DeleteOnClose the form may already be gone.
    if (self) {
        // Both point to locals of this call and must not outlive it.
        m_modalLoop = nullptr;
        m_modalResultOut = nullptr;
    }
    return result;
}

void TBaseForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    // Set before the work below, so a show event arriving meanwhile does not repeat it.
    m_shownOnce = true;
    for (int i = 0; i < m_splitters.size() && i < m_splitterPositions.size(); ++i) {
        QSplitter *splitter = m_splitters.at(i);
        const int position = m_splitterPositions.at(i);
        if (!splitter || position < 0)
            continue;
        // The handle takes space too: a height of 606 with a handle of 6 leaves 600, so position
        // 200 gives panes of 200 and 400. If the saved position exceeds the total, qMax keeps the
        // second size at 1 instead of negative.
        const int total = (splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width())
                          - splitter->handleWidth();
        splitter->setSizes({position, qMax(1, total - position)});
    }
    // The rows come in the order the user last chose by the titles.
    for (DataGrid *grid : std::as_const(m_grids))
        if (grid && !grid->sortMarkers().isEmpty())
            grid->applySortMarkers();
    // Last, so a descendant finds the splitters sized and the sort order applied.
    firstShow();
}
