#pragma once
#include <string>

// Amounts of time as the status line shows them: minutes under an hour, then hours, then
// days of 2 working hours, and above 14 hours weeks of 7 such days.
std::string HoursAsTimeText(double hours);

// The totals of the tasks that are not parents, accumulated from the last row to the first.
class HourTotals {
public:
    void add(double estimated, double completed, double remaining);
    double percentCompleted() const { return m_percent; }
    double estimated() const { return m_estimated; }
    double completed() const { return m_completed; }
    double remaining() const { return m_remaining; }
    // "Estimated: 1.5d   Done: 30m   Remaining: 2h (25% completed)"
    std::string summaryText() const;

private:
    double m_estimated = 0;
    double m_completed = 0;
    double m_remaining = 0;
    double m_percent = 0; // Stays 0 until a task is added.
};
