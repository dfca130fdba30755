// Opening and saving a 100,000-task own-format document end to end, as the person waits for
// it: through App::OpenFileWithFolderItem (reading, parsing, filling the list, the roll-up,
// the status line and drawing the window) and App::SaveFile (gathering the rows, compressing,
// the atomic write). Opening should cost at most 3 times reading the file, inflating the
// member and splitting it at LF; saving at most 1.3 times compressing the member text with
// zlib at level 9. The ratios are printed at the end of the run.
#include "app/App.h"
#include "app/StartUp.h"
#include "document/RowTexts.h"
#include "support/BenchApplication.h"
#include "support/DocumentFixture.h"
#include "ui/MainWindow.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace bench;

void BM_OpenEndToEnd(benchmark::State& state)
{
    App& app = AppInstance();
    fw::Listbox& list = MainWindowInstance().Listbox1;
    for (auto _ : state) {
        if (!app.OpenFileWithFolderItem(DocumentFile()) || list.listCount() != TaskCount)
            state.SkipWithError("not opened");
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenEndToEnd)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OpenFloor(benchmark::State& state)
{
    for (auto _ : state)
        if (ReadInflateAndSplit(DocumentFile(), MemberText().size()) != TaskCount)
            state.SkipWithError("not read");
}
BENCHMARK(BM_OpenFloor)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);

// Saves go to a file of their own, so that the document opened and read stays as it was.
fw::FolderItem SavedFile()
{
    return DocumentFile().parent().child("saved.larkspan");
}

void BM_SaveEndToEnd(benchmark::State& state)
{
    App& app = AppInstance();
    if (!app.OpenFileWithFolderItem(DocumentFile())) {
        state.SkipWithError("not opened");
        return;
    }
    app.CurrentFilename = SavedFile().nativePath();
    for (auto _ : state) {
        app.FileModified = true;
        if (!app.SaveFile() || app.FileModified)
            state.SkipWithError("not saved");
    }
}
BENCHMARK(BM_SaveEndToEnd)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The member text as the save writes it: the opened document's, whose parents carry the sums.
std::string const& SavedMemberText()
{
    static std::string const text = [] {
        fw::Listbox const& list = MainWindowInstance().Listbox1;
        TaskRefs tasks;
        for (int row = 0; row < list.listCount(); ++row)
            tasks.push_back(static_cast<Task const*>(list.rowTag(row).get()));
        return WriteRowTexts(tasks, LineEnds::LfBetween);
    }();
    return text;
}

void BM_SaveFloor(benchmark::State& state)
{
    if (!AppInstance().OpenFileWithFolderItem(DocumentFile())) {
        state.SkipWithError("not opened");
        return;
    }
    std::string const& text = SavedMemberText();
    for (auto _ : state)
        CompressAtLevel9(text);
}
BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    bench::TemporaryDataFolder const dataFolder;
    if (!dataFolder.made())
        return 1;

    benchmark::Initialize(&argc, argv);
    MemberText();
    DocumentFile();
    {
        InitApplication();
        AppInstance().Event_Open();
        OpenDefaultWindow();
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatio("Opening a document end to end", "BM_OpenEndToEnd", "BM_OpenFloor", 3);
        reporter.PrintRatio("Saving a document end to end", "BM_SaveEndToEnd", "BM_SaveFloor", 1.3);
    }
    ShutDown();
    SavedFile().remove();
    RemoveDocumentFile();
    benchmark::Shutdown();
    return 0;
}
