/*
 * Gives each hostile file to the reader its name selects and checks the result. Each file must be
 * refused, or read with the expected task count and pass any extra check. In either case, memory
 * must grow by less than MaxDocumentBytes plus 64 MiB.
 */
#include "support/HostileFiles.h"
#include "support/MemoryRise.h"
#include "document/DocumentLimits.h"
#include <gtest/gtest.h>

namespace {

// Whatever a reader is given, it answers with a whole document or refuses, in bounded memory.
TEST(HostileFiles, EachReaderRefusesOrReadsAWholeDocument)
{
    for (test::HostileFile const& file : test::hostileFiles()) {
        SCOPED_TRACE(file.what);
        // A file with a sparse size is that many NUL bytes, built at run time instead of stored.
        std::string const bytes = file.sparseSize ? std::string(file.sparseSize, '\0') : file.bytes();
        test::MemoryRise const rise;
        std::optional<TaskList> const tasks = test::readAsItsType(file.name, bytes);
        std::optional<std::size_t> const peak = rise.bytesOrSkip();
        if (!file.tasks) {
            // The message is built only when the check fails, so tasks is dereferenced only when
            // it holds a value.
            EXPECT_FALSE(tasks) << tasks->size() << " tasks";
        } else {
            ASSERT_TRUE(tasks);
            ASSERT_EQ(tasks->size(), *file.tasks);
            if (file.check) {
                EXPECT_TRUE(file.check(*tasks));
            }
        }
        if (peak) {
            EXPECT_LT(*peak, MaxDocumentBytes + (std::size_t{64} << 20));
            // Records each file's peak growth in whole MiB, shifted right by 20.
            RecordProperty(file.name, std::to_string(*peak >> 20) + " MiB");
        }
    }
}

} // namespace
