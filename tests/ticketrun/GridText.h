#pragma once

#include "widgets/DataGrid.h"

#include <QStringList>

// "title=footer" of every visible column of a grid, joined by "|".
inline QString columnsAndFooters(DataGrid *g)
{
    QStringList out;
    for (int i = 0; i < g->columnCount(); ++i)
        if (g->column(i).isVisible())
            out << g->column(i).title() + QLatin1Char('=') + g->footerText(i);
    return out.join(QLatin1Char('|'));
}
