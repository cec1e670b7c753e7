// The U command's dialogue: the separation/mass-ratio grid.
#pragma once

namespace zolka {

// The command: entry (fit summary, parameters saved), then its menu until
// "A": U, Q, Z change the grid, C calculates it with a page of cell panels,
// and after a calculation T prints the table, 2 and 1 plot, D dumps the grid
// to a binary image file. Without data only its first line is printed.
void griduq();

}  // namespace zolka
