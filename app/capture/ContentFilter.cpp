/*
 * Answers size and scale questions about a capture from whichever alternative the filter holds.
 */
#include "ContentFilter.h"

namespace {

// Joins several lambdas into one visitor, and overload resolution picks the one that fits.
template<typename... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

} // namespace

QRectF ContentFilter::contentRect() const
{
    return std::visit(Overloaded {
                          [](const Window &each) { return QRectF(QPointF(), each.window.frame); },
                          [](const auto &each) {
                              return QRectF(QPointF(), QSizeF(each.display.geometry.size()));
                          },
                      },
                      content);
}

double ContentFilter::pointPixelScale() const
{
    return std::visit(Overloaded {
                          [](const Window &each) { return each.window.pointPixelScale; },
                          [](const auto &each) { return each.display.pointPixelScale; },
                      },
                      content);
}
