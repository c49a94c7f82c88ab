#pragma once
// A one-line progress bar on standard error, drawn only when standard error is a terminal; it is
// erased when done, so logs and piped output never contain it.
#include <cstddef>
#include <string>

namespace ovra {
namespace tool {

class ProgressBar {
public:
    // `total` steps; `wanted` false never draws.
    ProgressBar(std::size_t total, const std::string& label, bool wanted);
    // Erases the bar if it is still shown.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws when the shown percentage changes.
    void update(std::size_t done);
    // Erases the bar.
    void finish();

    bool visible() const { return enabled_; }

private:
    std::size_t total_;
    std::string label_;
    bool enabled_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace tool
}  // namespace ovra
