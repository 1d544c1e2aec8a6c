// SPDX-License-Identifier: GPL-3.0-or-later
// What the print path costs once the labels are filled: taking the page from
// the labels, laying out and painting its 147 texts at printer resolution, and
// one whole page written to a PDF file.
#include "qtcompat/QtCompat.h"
#include "report/QRZorvelForm.h"

#include <QFile>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A 1200 dpi Letter device that keeps nothing: what is measured is the text
// layout and the painter, not an output format.
class NullEngine : public QPaintEngine
{
public:
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    // The base class would turn the glyphs into outlines and fill them; counting characters
    // instead keeps that work out of the time.
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        m_chars += item.text().size();
    }
    Type type() const override { return QPaintEngine::User; }
    // Never reset, so it adds up over all pages painted on one device.
    qint64 m_chars = 0;
};

class PrinterSheet : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &m_engine; }
    qint64 chars() const { return m_engine.m_chars; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 10200; // 8.5 in
        case PdmHeight:
            return 13200; // 11 in
        case PdmWidthMM:
            return 216;
        case PdmHeightMM:
            return 279;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmDepth:
            return 1;
        case PdmNumColors:
            return 2;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            // Those a newer Qt adds (6.8's fractional ratio, encoded in two
            // ints): the base class answers them from the ratio above.
            break;
        }
        return QPaintDevice::metric(metric);
    }

private:
    // Mutable because paintEngine() is const but must hand out an engine the painter can change.
    mutable NullEngine m_engine;
};

// Gives labels text by tag: 100 and up get a long caption, 0 to 99 a single letter, and a negative
// tag keeps the caption it has.
void fill(TQRZorvelForm &report)
{
    for (TQRLabel *label : report.labels()) {
        if (label->tag() >= 100)
            label->setCaption(u"Поверхностное выпячивание или отсутствуют"_s);
        else if (label->tag() >= 0)
            label->setCaption(u"Ж"_s);
    }
}

void BM_PreparePage(benchmark::State &state)
{
    TQRZorvelForm report;
    fill(report);
    for (auto _ : state) {
        auto page = report.preparePage();
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_PreparePage);

void BM_PaintPageAtPrinterResolution(benchmark::State &state)
{
    TQRZorvelForm report;
    fill(report);
    PrinterSheet sheet;
    for (auto _ : state) {
        // Made anew for each page, so starting and ending the painter is timed too; it ends with
        // the iteration, since a device takes one painter at a time.
        QPainter painter(&sheet);
        zorvel::renderPage(painter, report.preparePage());
    }
    // The sheet counts across the whole loop, so the total is divided back to one page: 1500
    // characters in 3 iterations give 500.
    state.counters["chars/page"]
        = benchmark::Counter(double(sheet.chars()) / double(state.iterations()));
}
BENCHMARK(BM_PaintPageAtPrinterResolution)->Unit(benchmark::kMillisecond);

void BM_PageToPdfFile(benchmark::State &state)
{
    TQRZorvelForm report;
    fill(report);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.pdf"_s);
    qint64 bytes = 0;
    for (auto _ : state) {
        // WriteOnly empties the file on opening, so each iteration writes one page from the start
        // and the size does not grow.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the PDF");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        const QString error
            = zorvel::writePagePdf(file, report.preparePage(), report.reportTitle());
        bytes = file.size();
        if (!error.isEmpty()) {
            state.SkipWithError("PDF not written");
            break;
        }
    }
    state.counters["bytes"] = benchmark::Counter(double(bytes));
}
BENCHMARK(BM_PageToPdfFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes before the benchmark library reads the arguments: Qt takes out its own options first,
    // which would otherwise be rejected below as unrecognized.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
