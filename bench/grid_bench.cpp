// The grid at 100,000 rows of three columns, offscreen: sorting, adding,
// removing and painting, each beside the same work on plain containers.
// One line per case: case=<name> rows=<n> grid_ms=<x> baseline_ms=<y>
// (the memory of the rows goes to stderr).

#include "tessellink/grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using tessellink::Grid;

namespace {

// Every case builds this many rows, and report prints the same count as rows=, so the two agree
// only while each case adds exactly kRows rows.
constexpr int kRows = 100000;

double msSince(const QElapsedTimer &timer)
{
    // nsecsElapsed counts nanoseconds, so dividing by 1e6 gives milliseconds with a fraction:
    // 2,500,000 ns gives 2.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *name, double gridMs, double baselineMs)
{
    std::printf("case=%s rows=%d grid_ms=%.1f baseline_ms=%.1f\n", name, kRows, gridMs, baselineMs);
    // Flushing after each line makes results appear while the slower cases still run, even when
    // stdout is a pipe.
    std::fflush(stdout);
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Where /proc is missing or the line is absent, 0 comes back and the memory line on stderr
    // shows 0.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Three texts of 40 characters per row: a random key, a two-valued one and
// one that is the same in every row.
struct Rows
{
    std::vector<QString> items;
    std::vector<QString> random;
    std::vector<QString> twoValued;
};

Rows makeRows()
{
    // A fixed seed gives the same rows on every run, so timings compare across runs.
    std::mt19937 generator(42);
    Rows rows;
    rows.items.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        QString key;
        for (int k = 0; k < 40; ++k)
            key.append(QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[generator() % 36]));
        // Only "yes" or "no", dot-padded to 40 characters, so sorting this column meets about
        // 50,000 ties per value.
        QString two = QString(generator() % 2 ? QStringLiteral("yes") : QStringLiteral("no")).leftJustified(40, '.');
        const QString third = QStringLiteral("unchanged").leftJustified(40, QLatin1Char(' '));
        rows.random.push_back(key);
        rows.twoValued.push_back(two);
        // The tabs split each item into the three columns that makeGrid adds.
        rows.items.push_back(key + QLatin1Char('\t') + two + QLatin1Char('\t') + third);
    }
    return rows;
}

std::unique_ptr<Grid> makeGrid()
{
    auto grid = std::make_unique<Grid>();
    grid->resize(800, 600);
    grid->AddColumn(QStringLiteral("Key"), 2000);
    grid->AddColumn(QStringLiteral("Two"), 2000);
    grid->AddColumn(QStringLiteral("Status"), 2000);
    return grid;
}

void fill(Grid &grid, const Rows &rows)
{
    grid.setRedraw(false);
    for (const QString &item : rows.items)
        grid.AddItem(item);
}

double timeSort(Grid &grid, int column)
{
    QElapsedTimer timer;
    timer.start();
    grid.Sort(column, 1);
    return msSince(timer);
}

// The keys are taken by value, so the copy is made before the timer starts and the caller's vector
// stays unsorted for the next case.
double timeStdSort(std::vector<QString> keys)
{
    QElapsedTimer timer;
    timer.start();
    std::sort(keys.begin(), keys.end());
    return msSince(timer);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is set only when the caller chose none, so an explicit choice still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Rows rows = makeRows();

    {
        auto grid = makeGrid();
        grid->setRedraw(false);
        // The rows' memory is resident size after the adds minus before, so anything else
        // allocated in between counts too.
        const long before = residentKb();
        QElapsedTimer timer;
        timer.start();
        for (const QString &item : rows.items)
            grid->AddItem(item);
        const double gridMs = msSince(timer);
        const long after = residentKb();
        timer.restart();
        std::vector<QString> texts;
        for (const QString &item : rows.items)
            texts.push_back(item);
        report("add-rows", gridMs, msSince(timer));
        // Dividing the kilobyte difference by 1024 gives megabytes: 51,200 kB prints 50.0 MB.
        std::fprintf(stderr, "memory of %d rows: %.1f MB\n", kRows, (after - before) / 1024.0);
    }
    {
        auto grid = makeGrid();
        fill(*grid, rows);
        // The three sorts run on one grid in turn, so each starts from the order the previous sort
        // left.
        report("sort-random", timeSort(*grid, 0), timeStdSort(rows.random));
        report("sort-two-valued", timeSort(*grid, 1), timeStdSort(rows.twoValued));
        // The baseline sorts kRows empty strings rather than the padded column text, so it also
        // sorts keys that are all equal.
        report("sort-all-equal", timeSort(*grid, 2), timeStdSort(std::vector<QString>(kRows)));
    }
    {
        auto grid = makeGrid();
        grid->setMultiSelect(true);
        fill(*grid, rows);
        // Even positions mark 50,000 of the 100,000 rows, the same rows the baseline flags with p
        // % 2 == 0.
        for (int p = 0; p < kRows; p += 2)
            grid->setItemSelected(p, true);
        QElapsedTimer timer;
        timer.start();
        grid->deleteSelection();
        const double gridMs = msSince(timer);
        std::vector<std::pair<QString, bool>> plain;
        for (int p = 0; p < kRows; ++p)
            plain.emplace_back(rows.items[size_t(p)], p % 2 == 0);
        timer.restart();
        std::erase_if(plain, [](const auto &row) { return row.second; });
        report("delete-every-other", gridMs, msSince(timer));
    }
    {
        auto grid = makeGrid();
        fill(*grid, rows);
        grid->setRedraw(true);
        QElapsedTimer timer;
        timer.start();
        grid->Refresh();
        const double gridMs = msSince(timer);
        // The baseline fills an image of the grid's size with white, a single flat pass over as
        // many pixels as the grid shows.
        QImage image(grid->size(), QImage::Format_RGB32);
        timer.restart();
        image.fill(Qt::white);
        report("paint-page", gridMs, msSince(timer));
    }
    return 0;
}
