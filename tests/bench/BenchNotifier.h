#pragma once

#include "util/Notifier.h"

#include <cstdio>

namespace zuvelo::bench {

// Shows nothing, so an interactive call runs as in the program; a box is counted and printed,
// since a benchmark that meets one is measuring the wrong thing.
class BenchNotifier : public virtual Notifier
{
public:
    void message(const QString& caption, const QString& text, BoxIcon) override
    {
        ++boxes;
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return false; }
    void statusText(int, const QString&) override {}
    void balloon(const QString&, const QString&) override {}

    int boxes = 0;
};

}  // namespace zuvelo::bench
