#pragma once

class QPainter;
class QRegion;
class QTableView;

// The solid grid lines of a table view, where and in the colour the view draws them, filled as
// one-pixel rectangles: the view strokes them a pixel at a time, which costs a grid as much as
// the text of its cells. For views whose own grid pen is off (Qt::NoPen) while the grid is shown
// and no cells span; call after the view has painted its cells into `region`.
void paintGridLines(const QTableView *view, QPainter *painter, const QRegion &region, int gridColour);
