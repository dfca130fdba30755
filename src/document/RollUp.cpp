#include "document/RollUp.h"
#include "document/Task.h"

void RollUp::visit(Task& task)
{
    int const depth = effectiveDepth(task.Depth);
    // depth < m_previousDepth keeps depth + 1 within range.
    if (depth < m_previousDepth) {
        HourSums const children = takeSumsAt(depth + 1);
        task.HoursEstimated = children.estimated;
        task.HoursCompleted = children.completed;
        task.HoursRemaining = children.remaining;
    }
    HourSums& level = sumsAt(depth);
    level.estimated = SumOfHours(level.estimated, task.HoursEstimated);
    level.completed = SumOfHours(level.completed, task.HoursCompleted);
    level.remaining = SumOfHours(level.remaining, task.HoursRemaining);
    m_previousDepth = depth;
}

HourSums& RollUp::sumsAt(int depth)
{
    if (depth < NearLevels)
        return m_near[static_cast<std::size_t>(depth)];
    return m_far[depth];
}

HourSums RollUp::takeSumsAt(int depth)
{
    if (depth < NearLevels) {
        HourSums taken = m_near[static_cast<std::size_t>(depth)];
        m_near[static_cast<std::size_t>(depth)] = {};
        return taken;
    }
    auto const found = m_far.find(depth);
    if (found == m_far.end())
        return {};
    HourSums taken = found->second;
    m_far.erase(found);
    return taken;
}
