/*
 * Drives CsvWriter through real file descriptors and checks the bytes that arrive. The first two
 * tests write to a temporary file, flush, rewind it and read it back; the last writes to a pipe
 * with no reader, so that output fails. Rows stay in the writer's memory until the buffer fills or
 * Flush is called, so each test flushes before it looks at the outcome.
 */
#include "mirl/cli/csv_writer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <unistd.h>

#include "csv_table.hpp"
#include "mirl/base/error.hpp"

namespace mirl {
namespace {

TEST(CsvWriterTest, WritesHeaderAndRowsOfTheChosenColumns) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Market market;
    market.days = 0.002;
    market.Vm = 399.251095;
    market.P = 20;
    {
        // tick and days lead every row whatever columns are chosen, so choosing days as well
        // prints it twice.
        CsvWriter writer({*FindVariable("P"), *FindVariable("days"), *FindVariable("Vm")},
                         fileno(file), "the test file");
        writer.WriteHeader();
        writer.WriteRow(2, market);
        market.P = -0.5;
        // Past the 32-bit range, so a tick narrowed on its way to the text would show here.
        writer.WriteRow(9000000000, market);
        writer.Flush();
    }
    // The writer used the descriptor directly; reading through the stream has to start again from
    // offset 0.
    std::rewind(file);
    char buffer[256] = {};
    const std::size_t size = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, size), "tick,days,P,days,Vm\n"
                                         "2,0.002,20,0.002,399.251095\n"
                                         "9000000000,0.002,-0.5,0.002,399.251095\n");
}

// Rows collect in a buffer that goes out whenever it fills: a long run writes every row, in order,
// however many times the buffer fills.
TEST(CsvWriterTest, RowsBeyondTheBufferAllReachTheFile) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    constexpr std::int64_t kRows = 20000; // about 10 times what the buffer holds
    Market market;
    {
        CsvWriter writer({*FindVariable("Vm"), *FindVariable("P")}, fileno(file), "the test file");
        writer.WriteHeader();
        for (std::int64_t tick = 1; tick <= kRows; ++tick) {
            market.days = static_cast<double>(tick) / 1000;
            market.Vm = static_cast<double>(tick) + 0.5;
            writer.WriteRow(tick, market);
        }
        writer.Flush();
    }
    std::rewind(file);
    std::string text;
    char buffer[1 << 16];
    for (std::size_t size = 0; (size = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, size);
    }
    std::fclose(file);
    const test::CsvTable table = test::ParseCsv(text);
    ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(kRows));
    // Samples ticks 1, 998, 1995 and so on up to 19941; the stride steps over the last row, which
    // is checked on its own below.
    for (std::int64_t tick = 1; tick <= kRows; tick += 997) {
        const auto& row = table.rows[static_cast<std::size_t>(tick - 1)];
        EXPECT_EQ(row[0], std::to_string(tick));
        // Field 2 is Vm, after tick and days. A whole number plus 0.5 is exact in a double, so
        // plain equality holds.
        EXPECT_EQ(test::ReadNumber(row[2]), static_cast<double>(tick) + 0.5) << tick;
    }
    EXPECT_EQ(table.rows.back()[0], std::to_string(kRows));
}

TEST(CsvWriterTest, AWriteFailureStopsTheRunNamingTheOutput) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]); // nobody reads: writing fails with EPIPE (SIGPIPE is ignored below)
    // By default SIGPIPE would end the test process before write could return EPIPE.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    CsvWriter writer({*FindVariable("Vm")}, ends[1], "standard output");
    writer.WriteHeader();
    try {
        writer.Flush();
        ADD_FAILURE() << "no error";
    } catch (const Failure& error) {
        // The name is the label given to the constructor, though the descriptor is really the
        // pipe.
        EXPECT_STREQ(error.what(), "cannot write standard output: Broken pipe");
    }
    // A failure while the rows still come in, when the buffer fills, stops the run at once.
    Market market;
    try {
        // No Flush here: the error has to come out of WriteRow itself.
        for (std::int64_t tick = 1; tick <= 100000; ++tick)
            writer.WriteRow(tick, market);
        ADD_FAILURE() << "no error";
    } catch (const Failure& error) {
        EXPECT_STREQ(error.what(), "cannot write standard output: Broken pipe");
    }
    std::signal(SIGPIPE, previous);
    close(ends[1]);
}

} // namespace
} // namespace mirl
