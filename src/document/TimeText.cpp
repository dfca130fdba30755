#include "document/TimeText.h"
#include "framework/text/Convert.h"

namespace {

// Shows one decimal only when the amount has one, judged on the whole part of amount x scale.
std::string AmountText(double amount, int scale)
{
    bool const hasFraction = fw::cvtReal64ToSInt32(amount * scale) % scale != 0;
    return fw::format(amount, hasFraction ? "####.#" : "####");
}

} // namespace

std::string HoursAsTimeText(double hours)
{
    if (hours < 0)
        return "0h";
    if (hours < 1)
        return fw::format(hours * 60, "##\\m");
    if (hours > 14)
        return AmountText(hours / 2 / 7, 10) + "w";
    if (hours > 2)
        return AmountText(hours / 2, 10) + "d";
    // Hours look at two decimals where days and weeks look at one.
    return AmountText(hours, 100) + "h";
}

void HourTotals::add(double estimated, double completed, double remaining)
{
    m_estimated += estimated;
    m_completed += completed;
    m_remaining += remaining;
    if (m_remaining == 0 || m_estimated == 0)
        m_percent = 100;
    else
        m_percent = (1 - m_remaining / m_estimated) * 100;
}

std::string HourTotals::summaryText() const
{
    return "Estimated: " + HoursAsTimeText(m_estimated) + "   Done: " + HoursAsTimeText(m_completed)
        + "   Remaining: " + HoursAsTimeText(m_remaining) + " (" + fw::format(m_percent, "###")
        + "% completed)";
}
