/*
 * Gives the main window's list-box event handlers bodies that do nothing: each returns at once,
 * and only the header press returns true.
 */
#include "ui/MainWindow.h"

void MainWindow::Listbox1_Open() {}
// This is the only handler here that returns true, whatever its argument.
bool MainWindow::Listbox1_HeaderPressed(int) { return true; }
void MainWindow::Listbox1_Change() {}
void MainWindow::Listbox1_CellAction(int, int) {}
void MainWindow::Listbox1_CellGotFocus(int, int) {}
bool MainWindow::Listbox1_CellKeyDown(int, int, std::string const&) { return false; }
bool MainWindow::Listbox1_CellBackgroundPaint(fw::Graphics&, int, int) { return false; }
bool MainWindow::Listbox1_CellTextPaint(fw::Graphics&, int, int, int, int) { return false; }
bool MainWindow::Listbox1_CellClick(int, int, int, int) { return false; }
