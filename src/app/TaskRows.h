#pragma once
#include "framework/ui/Listbox.h"
#include <string>

class Task;

// The task carried by a row of the task list; every row carries one.
Task& RowTask(fw::Listbox const& list, int row);

// Writes a row's four cells and their attributes from its task. next is the task of the
// row below, null for the last row; a row is shown as a parent when next is deeper.
void ShowTaskRow(fw::Listbox& list, int row, Task const& task, Task const* next);
// The same, for a row that the list hands out while it rewrites rows.
void ShowTaskRow(fw::Listbox::RowCells& cells, Task const& task, Task const* next);

// Writes the text of a task's name cell, the same text as Task::TaskNameAsString, into a
// buffer the caller reuses: redisplaying every row then allocates nothing for the names.
void TaskNameCellText(Task const& task, std::string& out);

// Whether a task counts as done: nothing remaining, and something estimated or done.
bool TaskIsDone(Task const& task);
