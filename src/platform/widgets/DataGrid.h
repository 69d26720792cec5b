#pragma once

#include "data/Dataset.h"
#include "widgets/DataNavigator.h"
#include "widgets/GridColumn.h"
#include "widgets/GridSortMarker.h"

#include <QJsonObject>
#include <QList>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class GridDelegate;
class GridModel;
class GridView;
class FooterBar;
class SearchPanel;
class QTimer;
struct GridState;

// A dataset shown as a table, with a navigator and a search panel below it, footers, sort
// markers on the titles, row marks and cell buttons. The grid's current row is the dataset's
// cursor. Cells can be typed into only while the dataset edits or inserts (the navigator's
// Edit or Insert), and only in the row being edited.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum Operation { InsertOp = 1, UpdateOp = 2, DeleteOp = 4 };
    Q_DECLARE_FLAGS(Operations, Operation)
    using SortMarker = GridSortMarker;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataset(Dataset *ds);
    Dataset *dataset() const;

    // Columns in their design order. Without any, every field of the dataset is shown.
    GridColumn &addColumn(const QString &field, const QString &title = QString(), int width = 0);
    int columnCount() const;
    GridColumn &column(int i);
    GridColumn *columnByKey(const QString &key);

    QTableView *view() const;
    DataNavigator *navigator() const { return m_nav; }
    QWidget *footerBar() const;
    QWidget *searchPanel() const;

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setAllowedOperations(Operations ops);
    Operations allowedOperations() const { return m_ops; }
    // Rows the rule holds for are drawn in the disabled text colour (except the current row) and
    // cannot be edited or deleted through the grid.
    void setRowLockRule(std::function<bool(int row)> rule);
    bool isRowLocked(int row) const;
    // The navigator's Insert appends at the end instead of inserting at the cursor.
    void setInsertAppends(bool on) { m_insertAppends = on; }
    // The form's handler of navigator buttons; true means it took the action over.
    void setNavigatorClickHandler(DataNavigator::ClickHandler handler) { m_navHandler = std::move(handler); }
    void setNavigatorVisible(bool on);
    void setSearchPanelVisible(bool on);
    void setRowLines(int lines);    // every row this many text lines high, text wrapped
    void setRowAutoHeight(bool on); // rows grow to show all their lines
    // Columns share the width of the grid, until the user gives a column a width of their own
    // (or a layout brings the widths the user gave): from then on each keeps its width.
    void setColumnsFitWidth(bool on);
    void setEmptyText(const QString &text);
    const QString &emptyText() const;
    // True while cells of the edited row can be typed into.
    bool isInPlaceEditing() const;

    // Sort markers: set by clicking titles (Ctrl adds a column); a click applies them to the
    // dataset's order at once, the current row staying current.
    const QList<SortMarker> &sortMarkers() const;
    void setSortMarkers(const QList<SortMarker> &markers);
    void clearSortMarkers() { setSortMarkers({}); }
    void applySortMarkers();

    // Footers, computed over all rows of the dataset after every change of the data, without
    // fetching the rows not read yet (see Dataset::totals). When those rows must be counted by a
    // query, the footers stay empty until the rows are painted and the dataset has stayed open a
    // moment. Called directly, the footers are computed at once.
    void updateFooters();
    QString footerText(int column) const;

    // Row marks: check boxes in the row indicator.
    void setRowMarksEnabled(bool on);
    bool rowMarksEnabled() const;
    bool isRowMarked(int row) const;
    void setRowMarked(int row, bool marked);
    void clearRowMarks();
    QList<Dataset::Bookmark> markedBookmarks() const;
    QList<int> markedRows() const;

    // Search panel: finds the text in the shown cells; the filter shows only matching rows.
    bool findText(const QString &text, bool forward = true, bool includeCurrent = false);
    void setFilterActive(bool on);

    // Layout: column order, widths, visibility, sort markers and row height.
    QJsonObject saveLayout() const;
    void restoreLayout(const QJsonObject &layout);

    // Cell buttons: where a button is drawn (viewport coordinates) and the hint at a point.
    QRect cellButtonRect(int row, int column, int button) const;
    QString hintAt(const QPoint &viewportPos) const;

signals:
    void sortMarkersChanged();
    // A mark set or cleared by the user (not by clearRowMarks and other changes in bulk).
    void rowMarkChanged(int row, bool marked);
    void rowMarksChanged();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void rebuildColumns();
    void columnChanged(GridColumn *c, bool structure);
    void connectDataset();
    void syncViewToDataset();
    void scrollToCurrent() const;
    void viewCurrentChanged(const QModelIndex &current);
    bool moveToRow(int row);
    void updateEditing();
    bool navigatorClicked(DataNavigator::Button b);
    bool navigatorAllows(DataNavigator::Button b) const;
    void titleClicked(int column, Qt::KeyboardModifiers mods);
    void markClicked(int row);
    void rowsPainted();
    // A dataset opened at its end: the rows before those held are read when the view reaches its top.
    void scheduleEarlierRows();
    void fetchEarlierAtTop();
    void applyFilter();
    bool rowMatches(int row, const QString &text) const;
    void fitColumns();
    bool hasMarker(int logical) const;
    int markerRoom() const;
    // The room a column's title (with its sort marker), pick texts and cell buttons need; a
    // fitted column never gets less.
    int columnFloor(int logical) const;
    // The width a column's share of a fitted grid follows: its own, or one after its field.
    int columnBase(int logical, int floor) const;
    // Fitting is the grid's own while the user has given no width.
    bool fitsItself() const;
    // The room the widest value of each single-line column needs in the rows read so far.
    void measureContent();
    int columnContent(int logical) const;
    // The widths now shown become the columns' own.
    void takeShownWidths();
    bool isTextColumn(int logical) const;
    void sectionResizedByUser(int logical, int newSize);
    // The search panel beside the navigator, or under it when the grid is too narrow for both.
    void arrangeBottom();
    void cellButtonPressed(int row, int column, int button);
    void toggleCheck(int row, int column);
    void commitEditor();
    void closeEditor();
    // A typed text the cell's field cannot take: the message, and the cell is edited again with it.
    void refuseTyped(const QModelIndex &index, const QString &text);
    void editRefusedAgain();
    GridColumn *columnAt(int i) const;

    // What the parts read; they are handed it when built, so it is made before them.
    std::unique_ptr<GridState> m_state;
    GridModel *m_model = nullptr;
    GridView *m_view = nullptr;
    GridDelegate *m_delegate = nullptr;
    FooterBar *m_footer = nullptr;
    QWidget *m_bottom = nullptr;
    bool m_searchBelow = false;
    DataNavigator *m_nav = nullptr;
    SearchPanel *m_search = nullptr;
    QTimer *m_filterTimer = nullptr;
    QList<QMetaObject::Connection> m_conns;
    struct RefusedCell {
        QPersistentModelIndex index;
        QString text;
    };
    std::optional<RefusedCell> m_refused;

    bool m_readOnly = false;
    Operations m_ops = Operations(InsertOp | UpdateOp | DeleteOp);
    bool m_insertAppends = false;
    DataNavigator::ClickHandler m_navHandler;
    bool m_fitWidth = false;
    bool m_fitting = false; // the grid sets its sections' widths itself
    bool m_userWidths = false;
    bool m_measured = false;    // the columns were measured over rows
    bool m_fittedEmpty = false; // last fitted with the fields known and no rows
    bool m_fitPending = false;  // a fit waits for the grid to be shown
    QVector<int> m_content;     // by logical column, 0 for none or not measured
    bool m_syncing = false;
    mutable bool m_scrollPending = false; // the view still scrolls to its current row
    bool m_filtering = false;
    bool m_earlierPending = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataGrid::Operations)
