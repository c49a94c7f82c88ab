/*
 * Draws the bar by rewriting one terminal line and wipes that line when finished or destroyed,
 * doing nothing when drawing is disabled.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace ovra {
namespace tool {

namespace {
constexpr int kBarWidth = 32;
}

ProgressBar::ProgressBar(std::size_t total, const std::string& label, bool wanted)
    : total_(total), label_(label), enabled_(wanted && total > 0 && isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::size_t done) {
    if (!enabled_) return;
    const int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
    // A repeated percentage draws nothing: of 1000 steps, 10 to 19 all give 1.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    // Rounded down: 50 percent fills 16 of 32 cells, 99 percent fills 31.
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace tool
}  // namespace ovra
