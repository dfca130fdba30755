#include "document/TimeText.h"
#include "document/RollUp.h"
#include "framework/text/Convert.h"
#include <algorithm>
#include <cmath>

namespace {

// Beyond this a whole number would need more digits than anyone reads; such amounts come
// only from typed or stored extremes and are shown in the default number text.
constexpr double LargestPlainAmount = 1e15;

std::string PatternText(double amount, char const* pattern)
{
    if (std::fabs(amount) >= LargestPlainAmount)
        return fw::strDouble(amount);
    return fw::format(amount, pattern);
}

// Shows one decimal only when the amount has one, judged on the whole part of amount x scale.
std::string AmountText(double amount, int scale)
{
    bool const hasFraction = fw::cvtReal64ToSInt32(amount * scale) % scale != 0;
    return PatternText(amount, hasFraction ? "####.#" : "####");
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
    m_estimated = SumOfHours(m_estimated, estimated);
    m_completed = SumOfHours(m_completed, completed);
    m_remaining = SumOfHours(m_remaining, remaining);
    // The share completed stays within 0 and 100: nothing remaining is all done, while hours
    // that remain against no estimate, or more than was estimated, are none done.
    if (m_remaining <= 0)
        m_percent = 100;
    else if (m_estimated <= 0)
        m_percent = 0;
    else
        m_percent = std::clamp((1 - m_remaining / m_estimated) * 100, 0.0, 100.0);
}

std::string HourTotals::summaryText() const
{
    return "Estimated: " + HoursAsTimeText(m_estimated) + "   Done: " + HoursAsTimeText(m_completed)
        + "   Remaining: " + HoursAsTimeText(m_remaining) + " (" + PatternText(m_percent, "###")
        + "% completed)";
}
