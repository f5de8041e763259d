/*
 * Draws text wrapped to the widget's width, with a line distance taken from the font's pixel size
 * instead of the font's own leading. LayOut breaks the lines for both measuring and painting, so
 * neededHeight and paintEvent agree.
 */
#include "WrappedText.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {

// Lays text out in lines of width pixels; calls draw for each line with its top.
template <typename F>
int LayOut(const QString& text, const QFont& font, int width, int spacing, F draw) {
    int top = 0;
    const QStringList paragraphs = text.split('\n');
    for (QString para : paragraphs) {
        if (para.endsWith('\r')) para.chop(1);
        QTextLayout layout(para, font);
        QTextOption opt;
        // Japanese has no spaces to break at.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The line stays at the origin; its real top goes to draw, because the distance is
            // counted here and not by the layout.
            line.setPosition(QPointF(0, 0));
            draw(line, top);
            top += spacing;
            any = true;
        }
        layout.endLayout();
        // An empty paragraph still takes one line: "a", an empty line and "b" at spacing 14 need
        // 42 pixels.
        if (!any) top += spacing;
    }
    return top;
}

}  // namespace

WrappedText::WrappedText(QWidget* parent) : QWidget(parent) {}

void WrappedText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

int WrappedText::lineSpacing() const {
    const QFont f = font();
    // pixelSize is -1 for a font set in points; QFontInfo then gives the size really used.
    const double em = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // 12 pixels give 14.4, rounded to 14.
    return static_cast<int>(std::lround(em * 1.2));
}

int WrappedText::neededHeight() const {
    return LayOut(text_, font(), width(), lineSpacing(), [](QTextLine&, int) {});
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const int spacing = lineSpacing();
    const QFontMetricsF fm(font());
    // Centre the glyphs' height in each line.
    const double shift = (spacing - (fm.ascent() + fm.descent())) / 2.0;
    LayOut(text_, font(), width(), spacing, [&](QTextLine& line, int top) {
        line.draw(&p, QPointF(0, top + shift));
    });
}
